// Debayer mode number -> kernel, chosen once per frame.
#include "render/Demosaic.h"

namespace ArriRaw::render {
namespace {

constexpr DemosaicMethod methods[] = {
    {"bilinear", 2, demosaicBilinear, demosaicBilinearReference},
    {"Malvar-He-Cutler", 2, demosaicMalvar, demosaicMalvarReference},
    {"Malvar-He-Cutler", 2, demosaicMalvar, demosaicMalvarReference},
    {"Malvar-He-Cutler", 2, demosaicMalvar, demosaicMalvarReference},
    {"Malvar-He-Cutler", 2, demosaicMalvar, demosaicMalvarReference},
    {"Malvar-He-Cutler", 2, demosaicMalvar, demosaicMalvarReference},
};

} // namespace

const DemosaicMethod& demosaicMethodFor(int debayerMode) noexcept {
    if (debayerMode < 0 || debayerMode > 5) debayerMode = 5;
    return methods[debayerMode];
}

} // namespace ArriRaw::render
