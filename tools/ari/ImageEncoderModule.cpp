// Loads ari_imagewriter.so (beside this program, or $ARI_IMAGEWRITER) once and forwards
// encodeImageFile and resizeImage to it.
#include <dlfcn.h>

#include <filesystem>
#include <mutex>
#include <stdexcept>

#include "ImageEncoder.h"

namespace ari {
namespace {

using EncodeFunction = int (*)(const ImageFileRequest*, char*, std::size_t);
using ResizeFunction = int (*)(FramePixels*, std::vector<std::uint16_t>*, int, int, char*, std::size_t);

struct ImageWriter {
    EncodeFunction encode = nullptr;
    ResizeFunction resize = nullptr;
};

ImageWriter loadWriter()
{
    std::string path;
    // A variable that is set but empty counts as not set.
    if (const char* fromEnvironment = std::getenv("ARI_IMAGEWRITER"); fromEnvironment && *fromEnvironment) {
        path = fromEnvironment;
    } else {
        std::error_code error;
        path = (std::filesystem::read_symlink("/proc/self/exe", error).parent_path() / "ari_imagewriter.so").string();
    }
    // RTLD_NOW makes an unresolved symbol fail here, where it can be reported, rather than in the
    // middle of a conversion; RTLD_LOCAL keeps the module's symbols from serving libraries loaded
    // later.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) throw std::runtime_error("cannot load the image writer " + path + ": " + dlerror());
    ImageWriter writer;
    writer.encode = reinterpret_cast<EncodeFunction>(dlsym(handle, "ariEncodeImageFile"));
    writer.resize = reinterpret_cast<ResizeFunction>(dlsym(handle, "ariResizeImage"));
    if (!writer.encode || !writer.resize) throw std::runtime_error("the image writer " + path + " lacks ariEncodeImageFile or ariResizeImage");
    return writer;  // stays loaded for the life of the process
}

// Frames may be converted side by side, so call_once lets one thread load while the others wait
// for the outcome.
const ImageWriter& imageWriter()
{
    static std::once_flag once;
    static ImageWriter writer;
    static std::string loadError;
    std::call_once(once, [] {
        // An exception leaving call_once would keep the flag unset and make the next call try
        // again. Caught here, a failed load is final, and each later call throws the same stored
        // text.
        try {
            writer = loadWriter();
        } catch (const std::exception& error) {
            loadError = error.what();
        }
    });
    // Testing encode is enough: loadWriter returns only when both functions were found.
    if (!writer.encode) throw std::runtime_error(loadError);
    return writer;
}

} // namespace

std::vector<unsigned char> encodeImageFile(const KelFB::FrameBuffer& fb, const FramePixels& pixels,
                                           const std::vector<std::uint16_t>& review, int orientation,
                                           const std::string& finalName, const OutputOptions& options)
{
    const ImageWriter& writer = imageWriter();
    std::vector<unsigned char> encoded;
    // The request only points at the arguments and at encoded, which the module fills, so all of
    // them must live until the call returns.
    const ImageFileRequest request{&fb, &pixels, &review, orientation, &finalName, &options, &encoded};
    // Failures cross the module boundary as a return code and text in this buffer, not as
    // exceptions.
    char error[1024] = {};
    if (writer.encode(&request, error, sizeof error) != 0) throw std::runtime_error(error);
    return encoded;
}

void resizeImage(FramePixels& pixels, std::vector<std::uint16_t>& review, const ReviewSize& size)
{
    const PixelSize target = reviewPixelSize(size, pixels.width, pixels.height);
    // An unchanged size returns before the module is loaded.
    if (target.width == pixels.width && target.height == pixels.height) return;
    char error[1024] = {};
    // When review holds codes, the module resizes those and empties pixels.samples, so later steps
    // must go on using review. Width and height in pixels are updated in both cases.
    if (imageWriter().resize(&pixels, &review, target.width, target.height, error, sizeof error) != 0) throw std::runtime_error(error);
}

} // namespace ari
