// The module's entry points (formats/ImageFileEntry.h): the encoders and the EXR reader of this
// module, with their exceptions turned into text.
#include "base/ModuleBoundary.h"
#include "formats/ImageFileEntry.h"

// Sets OpenEXR's global pool, which all its users in the process share. A negative count is raised
// to 0, which leaves the work to the calling thread.
ARI_ENTRY int ariSetExrThreadPool(int threads, char* error, std::size_t errorSize)
{
    return ari::errorsAsText(error, errorSize, [&] { ari::setExrThreadPool(threads); });
}

// The pointers are dereferenced unchecked, so none may be null. The file ends up in
// `scratch->bytes`, which the next call with the same scratch overwrites.
ARI_ENTRY int ariEncodeExr(const KelFB::FrameBuffer* fb, const ari::FileOptions* options, int threads, ari::FrameScratch* scratch,
                           char* error, std::size_t errorSize)
{
    return ari::errorsAsText(error, errorSize, [&] { ari::encodeExr(*fb, *options, threads, *scratch); });
}

// `*file` is assigned only after the encoder has returned, so an exception from it leaves the old
// contents in place.
ARI_ENTRY int ariEncodeTiff(const ari::FramePixels* pixels, const std::vector<std::uint16_t>* review, const ari::TiffFacts* facts,
                            int threads, std::vector<unsigned char>* file, char* error, std::size_t errorSize)
{
    return ari::errorsAsText(error, errorSize, [&] { *file = ari::encodeTiff(*pixels, *review, *facts, threads); });
}

ARI_ENTRY int ariEncodePng(const ari::FramePixels* pixels, const std::vector<std::uint16_t>* review, ari::SampleKind kind,
                           const ari::ImageFileFacts* facts, int threads, std::vector<unsigned char>* file, char* error,
                           std::size_t errorSize)
{
    return ari::errorsAsText(error, errorSize, [&] { *file = ari::encodePng(*pixels, *review, kind, *facts, threads); });
}

// `rgb` holds rows of exactly width * 3 bytes without padding, top row first.
ARI_ENTRY int ariEncodeJpeg(const std::uint8_t* rgb, int width, int height, int quality, const ari::JpegMarkers* markers,
                            std::vector<unsigned char>* file, char* error, std::size_t errorSize)
{
    return ari::errorsAsText(error, errorSize, [&] { *file = ari::encodeJpeg(rgb, width, height, quality, *markers); });
}

// `path` becomes a std::string and so must not be null; `*image` is replaced only when the whole
// read succeeds.
ARI_ENTRY int ariReadLinearImage(const char* path, ArriRaw::LinearRgbImage* image, char* error, std::size_t errorSize)
{
    return ari::errorsAsText(error, errorSize, [&] { *image = ari::readLinearImage(path); });
}
