// highlight_check --photos: colour error in and round the clipped highlights of photographs
// exposed over, ours beside the peers (HighlightPhotos.cpp says what is measured and how).
#pragma once

int highlightPhotos(int argc, char** argv);
