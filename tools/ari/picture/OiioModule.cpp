// Loads ari_imagewriter.so (beside this program, or $ARI_IMAGEWRITER) once and forwards
// resizeImage and readBackImage to it.
#include <stdexcept>

#include "ImageEncoder.h"
#include "ImageReadBack.h"
#include "ProgramModule.h"

namespace ari {
namespace {

using ResizeFunction = int (*)(FramePixels*, std::vector<std::uint16_t>*, int, int, int, char*, std::size_t);
using ReadBackFunction = int (*)(const char*, char*, std::size_t);

struct ImageWriter {
    ResizeFunction resize = nullptr;
    ReadBackFunction readBack = nullptr;
};

ImageWriter loadWriter()
{
    const auto function = [](const char* symbol) {
        return moduleFunction(imageWriterModule, symbol);
    };
    ImageWriter writer;
    writer.resize = reinterpret_cast<ResizeFunction>(function("ariResizeImage"));
    writer.readBack = reinterpret_cast<ReadBackFunction>(function("ariReadBackImage"));
    return writer;  // stays loaded for the life of the process
}

const ImageWriter& imageWriter()
{
    static const LoadedModule<ImageWriter> writer(loadWriter);
    return writer.functions();
}

} // namespace

void resizeImage(FramePixels& pixels, std::vector<std::uint16_t>& review, const ReviewSize& size, int threads)
{
    const PixelSize target = reviewPixelSize(size, pixels.width, pixels.height);
    if (target.width == pixels.width && target.height == pixels.height) return;
    char error[1024] = {};
    if (imageWriter().resize(&pixels, &review, target.width, target.height, threads, error, sizeof error) != 0)
        throw std::runtime_error(error);
}

} // namespace ari

namespace ari {

void readBackImage(const std::string& path)
{
    char error[1024] = {};
    if (imageWriter().readBack(path.c_str(), error, sizeof error) != 0) throw std::runtime_error(error);
}

} // namespace ari
