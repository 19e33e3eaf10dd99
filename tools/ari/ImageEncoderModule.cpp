// Loads ari_imagewriter.so (beside this program, or $ARI_IMAGEWRITER) once and forwards
// encodeImageFile to it.
#include <mutex>
#include <stdexcept>

#include "ImageEncoder.h"
#include "ProgramModule.h"

namespace ari {
namespace {

using EncodeFunction = int (*)(const ImageFileRequest*, char*, std::size_t);

EncodeFunction loadEncoder()
{
    return reinterpret_cast<EncodeFunction>(
        moduleFunction("the image writer", "ARI_IMAGEWRITER", "ari_imagewriter.so", "ariEncodeImageFile"));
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
