// Loads ari_imagewriter.so (beside this program, or $ARI_IMAGEWRITER) once and forwards
// writeImageFile to it.
#include <dlfcn.h>

#include <filesystem>
#include <mutex>
#include <stdexcept>

#include "ImageFileWriter.h"

namespace ari {
namespace {

using WriteFunction = int (*)(const ImageFileRequest*, char*, std::size_t);

// A non-empty ARI_IMAGEWRITER wins. Otherwise the path is taken from the running executable's own
// location, so the working directory plays no part.
WriteFunction loadWriter()
{
    std::string path;
    if (const char* fromEnvironment = std::getenv("ARI_IMAGEWRITER"); fromEnvironment && *fromEnvironment) {
        path = fromEnvironment;
    } else {
        std::error_code error;
        path = (std::filesystem::read_symlink("/proc/self/exe", error).parent_path() / "ari_imagewriter.so").string();
    }
    // RTLD_NOW makes unresolved functions fail here, where the reason can be reported, instead of
    // at a later call. RTLD_LOCAL keeps the module's symbols out of the lookup for libraries
    // loaded afterwards.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) throw std::runtime_error("cannot load the image writer " + path + ": " + dlerror());
    auto* write = reinterpret_cast<WriteFunction>(dlsym(handle, "ariWriteImageFile"));
    if (!write) throw std::runtime_error("the image writer " + path + " lacks ariWriteImageFile");
    return write;  // stays loaded for the life of the process
}

} // namespace

void writeImageFile(const KelFB::FrameBuffer& fb, const FramePixels& pixels, const std::vector<std::uint16_t>& review,
                    int orientation, const std::string& path, const std::string& finalName, const OutputOptions& options)
{
    static std::once_flag once;
    static WriteFunction write = nullptr;
    static std::string loadError;
    // The exception is caught inside the lambda so that call_once counts as done: a failed load is
    // not tried again, and every later call throws the saved text.
    std::call_once(once, [] {
        try {
            write = loadWriter();
        } catch (const std::exception& error) {
            loadError = error.what();
        }
    });
    if (!write) throw std::runtime_error(loadError);
    // The request only points at the caller's arguments, so it is valid for this one call.
    const ImageFileRequest request{&fb, &pixels, &review, orientation, &path, &finalName, &options};
    char error[1024] = {};
    if (write(&request, error, sizeof error) != 0) throw std::runtime_error(error);
}

} // namespace ari
