// Debayer mode number -> kernel, chosen once per frame.
#include "render/Demosaic.h"
#include "render/DemosaicRcd.h"

namespace ArriRaw::render {
namespace {

// Maps a debayer mode to its row in a constant table; the mode is the index, so row order is the
// numbering and modes 2 and 3 share one kernel.
constexpr DemosaicMethod methods[] = {
    {"bilinear", 1, demosaicBilinear, demosaicBilinearReference},
    {"Malvar-He-Cutler", 2, demosaicMalvar, demosaicMalvarReference},
    {"Hamilton-Adams", 3, demosaicEdgeDirected, demosaicEdgeDirectedReference},
    {"Hamilton-Adams", 3, demosaicEdgeDirected, demosaicEdgeDirectedReference},
    {"RCD", rcdMargin, demosaicRcd, demosaicRcdReference},
    {"RCD with colour-difference refinement", rcdMargin + 2, demosaicRefined, demosaicRefinedReference},
};

} // namespace

const DemosaicMethod& demosaicMethodFor(int debayerMode) noexcept {
    // Both -1 and 6 become 5, which keeps the index inside the six rows.
    if (debayerMode < 0 || debayerMode > 5) debayerMode = 5;
    return methods[debayerMode];
}

} // namespace ArriRaw::render
