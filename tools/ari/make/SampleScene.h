#pragma once
// The bundled sample: a landscape-like scene with a colour chart, and the header metadata a real
// take carries (lens, frame rate, shutter, time code, clip names).
#include "writer/ArriFileWriter.h"

namespace ari {

// Linear camera-native RGB of width x height: sky, sun, hills, a zone plate and a colour chart.
ArriRaw::LinearRgbImage makeSampleScene(int width, int height);

// Fills the camera, lens and clip fields of a header with plausible values.
void addSampleMetadata(ArriRawMeta::ArriFileHeaderV3& header);

} // namespace ari
