// Loads ari_ocioview.so (beside this program, or $ARI_OCIOVIEW) once and forwards
// renderOcioView to it.
#include <mutex>
#include <stdexcept>

#include "OcioView.h"
#include "ProgramModule.h"

namespace ari {

std::vector<std::uint16_t> renderOcioView(const OcioView& view, const FramePixels& pixels)
{
    using RenderFunction = int (*)(const OcioViewRequest*, char*, std::size_t);
    static std::once_flag once;
    static RenderFunction render = nullptr;
    static std::string loadError;
    std::call_once(once, [] {
        // Caught inside call_once so that the flag is set even on failure: the load is tried once,
        // and each later call throws the stored text.
        try {
            render = reinterpret_cast<RenderFunction>(moduleFunction("the OpenColorIO view renderer", "ARI_OCIOVIEW", "ari_ocioview.so", "ariRenderOcioView"));
        } catch (const std::exception& error) {
            loadError = error.what();
        }
    });
    if (!render) throw std::runtime_error(loadError);
    std::vector<std::uint16_t> rendered;
    // Holds pointers only, so view, pixels and rendered must outlive the call, which fills
    // rendered.
    const OcioViewRequest request{&view, &pixels, &rendered};
    char error[1024] = {};
    // A non-zero return means failure, with the reason left in error.
    if (render(&request, error, sizeof error) != 0) throw std::runtime_error(error);
    return rendered;
}

} // namespace ari
