// Loads ari_oiio.so (beside this program, or $ARI_OIIO_MODULE) once and forwards resizeImage
// and readBackImage to it.
#include "picture/OiioModule.h"

#include <stdexcept>

#include "base/ProgramModule.h"

namespace ari {
namespace {

using ResizeFunction = int (*)(FramePixels*, std::vector<std::uint16_t>*, int, int, int, char*, std::size_t);
using ReadBackFunction = int (*)(const char*, char*, std::size_t);

struct OiioFunctions {
    ResizeFunction resize = nullptr;
    ReadBackFunction readBack = nullptr;
};

OiioFunctions loadOiio()
{
    OiioFunctions oiio;
    oiio.resize = moduleFunctionAs<ResizeFunction>(oiioModule, "ariResizeImage");
    oiio.readBack = moduleFunctionAs<ReadBackFunction>(oiioModule, "ariReadBackImage");
    return oiio;  // stays loaded for the life of the process
}

const OiioFunctions& oiioFunctions()
{
    // Constructed by the first call that gets here; threads arriving meanwhile wait for it, and
    // later calls reuse the same function pointers.
    static const LoadedModule<OiioFunctions> module(loadOiio);
    return module.functions();
}

} // namespace

void resizeImage(FramePixels& pixels, std::vector<std::uint16_t>& review, const ReviewSize& size, int threads)
{
    const PixelSize target = reviewPixelSize(size, pixels.width, pixels.height);
    // Returning before oiioFunctions is reached means that a resize to the present size neither
    // loads the module nor touches the samples or the review codes.
    if (target.width == pixels.width && target.height == pixels.height) return;
    callModule([&](char* error, std::size_t errorSize) {
        return oiioFunctions().resize(&pixels, &review, target.width, target.height, threads, error, errorSize);
    });
}

} // namespace ari

namespace ari {

void readBackImage(const std::string& path)
{
    // The functions are fetched inside the callback, so a first-use load happens within
    // callModule. The path crosses as a C string that stays valid until the call returns, because
    // the caller's string outlives it.
    callModule([&](char* error, std::size_t errorSize) { return oiioFunctions().readBack(path.c_str(), error, errorSize); });
}

} // namespace ari
