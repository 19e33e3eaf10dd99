// Loads ari_imagefiles.so (beside this program, or $ARI_IMAGEFILES_MODULE) on the first EXR, TIFF,
// PNG or JPEG file (or EXR scene of `ari make`) and forwards the encoders and the EXR reader to it,
// so that a run without one never loads their libraries.
#include <stdexcept>

#include "base/ProgramModule.h"
#include "formats/ImageFileEntry.h"

namespace ari {
namespace {

// The entry points are found by name, and a name carries no signature. A changed parameter
// therefore has to change in the function type of ImageFileEntry.h and in the module together.
struct ImageFileFunctions {
    ExrThreadPoolFunction exrThreadPool = nullptr;
    ExrEncodeFunction exr = nullptr;
    TiffEncodeFunction tiff = nullptr;
    PngEncodeFunction png = nullptr;
    JpegEncodeFunction jpeg = nullptr;
    LinearImageReadFunction linearImage = nullptr;
};

// Resolves all the entry points in one go, so a run that writes only PNG looks up the others too.
ImageFileFunctions loadImageFiles()
{
    ImageFileFunctions module;
    module.exrThreadPool = moduleFunctionAs<ExrThreadPoolFunction>(imageFilesModule, exrThreadPoolSymbol);
    module.exr = moduleFunctionAs<ExrEncodeFunction>(imageFilesModule, exrEncodeSymbol);
    module.tiff = moduleFunctionAs<TiffEncodeFunction>(imageFilesModule, tiffEncodeSymbol);
    module.png = moduleFunctionAs<PngEncodeFunction>(imageFilesModule, pngEncodeSymbol);
    module.jpeg = moduleFunctionAs<JpegEncodeFunction>(imageFilesModule, jpegEncodeSymbol);
    module.linearImage = moduleFunctionAs<LinearImageReadFunction>(imageFilesModule, linearImageReadSymbol);
    return module;  // stays loaded for the life of the process
}

const ImageFileFunctions& imageFiles()
{
    // The static is built on the first call, and C++ makes other threads wait for it meanwhile, so
    // encoders running at once share one table.
    static const LoadedModule<ImageFileFunctions> module(loadImageFiles);
    return module.functions();
}

} // namespace

void setExrThreadPool(int threads)
{
    // imageFiles() runs inside the lambda, so the first load also happens under callModule, which
    // supplies the buffer for the reason of a failure.
    callModule([&](char* error, std::size_t errorSize) { return imageFiles().exrThreadPool(threads, error, errorSize); });
}

void encodeExr(const KelFB::FrameBuffer& fb, const FileOptions& options, int threads, FrameScratch& scratch)
{
    // The scratch is passed as non-const, unlike the frame and the options: the module may change
    // it.
    callModule([&](char* error, std::size_t errorSize) { return imageFiles().exr(&fb, &options, threads, &scratch, error, errorSize); });
}

std::vector<unsigned char> encodeTiff(const FramePixels& pixels, const std::vector<std::uint16_t>& review, const TiffFacts& facts,
                                      int threads)
{
    // The module fills this vector and the program frees it, so both have to be built with the
    // same C++ library and vector layout. The same holds for the other encoders' results.
    std::vector<unsigned char> file;
    callModule([&](char* error, std::size_t errorSize) {
        return imageFiles().tiff(&pixels, &review, &facts, threads, &file, error, errorSize);
    });
    return file;
}

std::vector<unsigned char> encodePng(const FramePixels& pixels, const std::vector<std::uint16_t>& review, SampleKind kind,
                                     const ImageFileFacts& facts, int threads)
{
    std::vector<unsigned char> file;
    callModule([&](char* error, std::size_t errorSize) {
        // An empty review still goes over as a valid address; emptiness, not null, means that the
        // frame's own samples are used.
        return imageFiles().png(&pixels, &review, kind, &facts, threads, &file, error, errorSize);
    });
    return file;
}

std::vector<unsigned char> encodeJpeg(const std::uint8_t* rgb, int width, int height, int quality, const JpegMarkers& markers)
{
    std::vector<unsigned char> file;
    callModule([&](char* error, std::size_t errorSize) {
        // The pointer carries no length: rgb must hold width x height x 3 bytes, 6,220,800 for
        // 1920 x 1080.
        return imageFiles().jpeg(rgb, width, height, quality, &markers, &file, error, errorSize);
    });
    return file;
}

ArriRaw::LinearRgbImage readLinearImage(const std::string& path)
{
    ArriRaw::LinearRgbImage image;
    callModule([&](char* error, std::size_t errorSize) { return imageFiles().linearImage(path.c_str(), &image, error, errorSize); });
    return image;
}

} // namespace ari
