// Loads ari_imagewriter.so (beside this program, or $ARI_IMAGEWRITER) once and forwards
// encodeImageFile to it.
#include <dlfcn.h>

#include <filesystem>
#include <mutex>
#include <stdexcept>

#include "ImageEncoder.h"

namespace ari {
namespace {

using EncodeFunction = int (*)(const ImageFileRequest*, char*, std::size_t);

EncodeFunction loadEncoder()
{
    std::string path;
    if (const char* fromEnvironment = std::getenv("ARI_IMAGEWRITER"); fromEnvironment && *fromEnvironment) {
        path = fromEnvironment;
    } else {
        std::error_code error;
        path = (std::filesystem::read_symlink("/proc/self/exe", error).parent_path() / "ari_imagewriter.so").string();
    }
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) throw std::runtime_error("cannot load the image writer " + path + ": " + dlerror());
    auto* encode = reinterpret_cast<EncodeFunction>(dlsym(handle, "ariEncodeImageFile"));
    if (!encode) throw std::runtime_error("the image writer " + path + " lacks ariEncodeImageFile");
    return encode;  // stays loaded for the life of the process
}

} // namespace

std::vector<unsigned char> encodeImageFile(const KelFB::FrameBuffer& fb, const FramePixels& pixels,
                                           const std::vector<std::uint16_t>& review, int orientation,
                                           const std::string& finalName, const OutputOptions& options)
{
    static std::once_flag once;
    static EncodeFunction encode = nullptr;
    static std::string loadError;
    std::call_once(once, [] {
        try {
            encode = loadEncoder();
        } catch (const std::exception& error) {
            loadError = error.what();
        }
    });
    if (!encode) throw std::runtime_error(loadError);
    std::vector<unsigned char> encoded;
    const ImageFileRequest request{&fb, &pixels, &review, orientation, &finalName, &options, &encoded};
    char error[1024] = {};
    if (encode(&request, error, sizeof error) != 0) throw std::runtime_error(error);
    return encoded;
}

} // namespace ari
