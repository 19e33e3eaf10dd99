// Loads ari_ocio.so (beside this program, or $ARI_OCIO_MODULE) once and forwards
// renderOcioView to it.
#include <stdexcept>

#include "base/ProgramModule.h"
#include "picture/OcioView.h"

namespace ari {
namespace {

using RenderFunction = int (*)(const OcioViewRequest*, char*, std::size_t);

RenderFunction loadRenderer()
{
    return moduleFunctionAs<RenderFunction>(ocioModule, "ariRenderOcioView");
}

} // namespace

std::vector<std::uint16_t> renderOcioView(const OcioView& view, const FramePixels& pixels)
{
    static const LoadedModule<RenderFunction> module(loadRenderer);
    const RenderFunction render = module.functions();
    std::vector<std::uint16_t> rendered;
    const OcioViewRequest request{&view, &pixels, &rendered};
    callModule([&](char* error, std::size_t errorSize) { return render(&request, error, errorSize); });
    return rendered;
}

} // namespace ari
