/*
 * Parses headers and renders frames, either from a whole file in one call or in steps from a
 * header read earlier. Both render paths meet in renderInto, which checks the file against the
 * settings, works out the final size, checks the mapped planes and hands everything to the
 * renderer. They differ only in where the validated header comes from: renderFile validates the
 * bytes again, renderRead takes the caller's metadata. The decoder must be set up before either
 * path, but the header functions need no setup.
 */
#include "ArriRaw/ArriRawImageDecoder.h"

#include <algorithm>
#include <optional>

#include "ArriRaw/RawImageMetadata.h"
#include "core/FileValidation.h"
#include "core/FrameGeometry.h"
#include "core/RenderJobBuilder.h"
#include "render/RenderJob.h"

namespace ArriRaw {
namespace {

// The file must be the one the settings were made for: its raster and usable active area decide
// the geometry that getFinalDimensions reported.
ErrorValue checkSameFile(const ArriRawDecoderSettings::FileGeometry& g, const core::ValidatedFile& file) noexcept {
    // Only the raster size and the active rectangle are compared. Another file with the same
    // geometry passes, so one setup can serve many frames, and a shift of the active area alone is
    // enough to be refused.
    const auto& a = file.activeArea();
    if (g.rasterWidth != file.rasterWidth() || g.rasterHeight != file.rasterHeight() || g.activeX != a.x ||
        g.activeY != a.y || g.activeWidth != a.width || g.activeHeight != a.height)
        return fail("file (%d x %d, active %d x %d at %d,%d) is not the one the decoder was set up for "
                          "(%d x %d, active %d x %d at %d,%d)",
                          file.rasterWidth(), file.rasterHeight(), a.width, a.height, a.x, a.y, g.rasterWidth,
                          g.rasterHeight, g.activeWidth, g.activeHeight, g.activeX, g.activeY);
    return {};
}

// Renders a file already validated as `file`; the renderer checks again, as its contract, that
// the raster lies inside [bytes, bytes + size).
template <class T>
ErrorValue renderInto(const ArriRawDecoderSettings& settings, int numCpus, RgbImageDataTpl<T>& image,
                      const core::ValidatedFile& file, const void* bytes, unsigned long size) noexcept {
    if (auto e = checkSameFile(settings.fileGeometry(), file)) return e;
    core::FrameGeometry geometry;
    // The same call that getFinalDimensions makes, so planes allocated from its answer match here.
    if (auto e = core::frameGeometryFor(settings, geometry)) return e;
    if (!image.isMapped()) return fail("no image planes are mapped");
    // The match must be exact: larger planes are refused too, not partly filled.
    if (image.width() != geometry.width || image.height() != geometry.height)
        return fail("mapped planes are %d x %d, the final dimensions are %d x %d", image.width(), image.height(),
                          geometry.width, geometry.height);

    render::OutputPlanes<T> out;
    // The planes are passed as bare pointers; the memory stays the caller's and must outlive the
    // render call.
    for (int c = 0; c < 3; ++c) out.plane[c] = image.plane(c);
    // The stride counts bytes while the pixel step counts samples of T, so the two must not be
    // mixed.
    out.strideBytes = image.strideBytes();
    out.pixelStep = image.pixelStep();
    out.width = image.width();
    out.height = image.height();
    // The source format comes from the file and the render settings from the caller's choices;
    // size goes along so that the renderer can bound its reads.
    return render::renderFrame(core::makeSourceFormat(file), core::makeRenderSettings(settings, geometry, numCpus),
                               static_cast<const std::uint8_t*>(bytes), size, out);
}

template <class T>
ErrorValue renderFile(bool isSetUp, const ArriRawDecoderSettings& settings, int numCpus, RgbImageDataTpl<T>& image,
                      const void* bytes, unsigned long size) noexcept {
    // Tested first, so a decoder without settings reports that before the file is looked at.
    if (!isSetUp) return fail("decoder is not set up");
    std::optional<core::ValidatedFile> file;
    // The optional starts empty and is dereferenced below only after validation has succeeded.
    if (auto e = core::validateFile(static_cast<const std::uint8_t*>(bytes), size, file)) return e;
    return renderInto(settings, numCpus, image, *file, bytes, size);
}

template <class T>
ErrorValue renderRead(bool isSetUp, const ArriRawDecoderSettings& settings, int numCpus, RgbImageDataTpl<T>& image,
                      const RawImageMetadata& metadata, const void* bytes, unsigned long size) noexcept {
    if (!isSetUp) return fail("decoder is not set up");
    // The valid flag stands in for the header checks, which are not repeated on this path.
    if (!metadata.isValid()) return fail("rendering needs a header that was read successfully");
    // The temporary validated file lives until renderInto returns, which is as long as the
    // reference to it is used.
    return renderInto(settings, numCpus, image, core::validatedFileOf(metadata), bytes, size);
}

} // namespace

ArriRawImageDecoder::ArriRawImageDecoder() noexcept = default;
ArriRawImageDecoder::~ArriRawImageDecoder() = default;

ErrorValue ArriRawImageDecoder::readHeader(RawImageMetadata& metadata, const void* head, unsigned long size) noexcept {
    // Cleared before validation, so a reused object never keeps the header of an earlier file
    // after a failure.
    metadata = RawImageMetadata();
    std::optional<core::ValidatedFile> file;
    if (auto e = core::validateHead(static_cast<const std::uint8_t*>(head), size, file)) return e;
    // The header is copied out, so the caller may release the bytes it was read from.
    metadata.header_ = file->header();
    metadata.valid_ = true;
    return {};
}

ErrorValue ArriRawImageDecoder::checkImageData(const RawImageMetadata& metadata, unsigned long size) noexcept {
    if (!metadata.isValid()) return fail("image data needs a header that was read successfully");
    // Needs only the size, not the bytes, so a host can call it before or after loading the image
    // data.
    return core::checkImageData(core::validatedFileOf(metadata), size);
}

ErrorValue ArriRawImageDecoder::read(RawImageMetadata& metadata, const void* bytes, unsigned long size) noexcept {
    // On failure readHeader has already left the metadata cleared.
    if (auto e = readHeader(metadata, bytes, size)) return e;
    if (auto e = checkImageData(metadata, size)) {
        // The header was accepted but its image data does not fit in the file. The metadata is
        // valid at this point and has to be cleared by hand, so that a failed read never leaves it
        // usable.
        metadata = RawImageMetadata();
        return e;
    }
    return {};
}

std::uint64_t ArriRawImageDecoder::fileExtent(const RawImageMetadata& metadata) noexcept {
    // No file has an extent of 0 under a valid header, so a caller can tell the two cases apart.
    if (!metadata.isValid()) return 0;
    const core::ValidatedFile file = core::validatedFileOf(metadata);
    // The extent counts from the start of the file: data at offset 4096 that is 1000 bytes long
    // ends at 5096.
    return file.dataOffset() + file.dataBytes();
}

std::uint64_t ArriRawImageDecoder::fileExtent(const void* head, unsigned long size) noexcept {
    // A scratch header for this call only. The result of readHeader converts to true on an error,
    // in which case the size passed in is the answer.
    RawImageMetadata metadata;
    // An offset inside the header is refused later, and on the header alone.
    if (readHeader(metadata, head, size)) return size;
    // With 4096 bytes given and image data ending at 20000, the result is 20000; with 30000 given
    // it stays 30000. The explicit type is needed because the two arguments may have different
    // integer types.
    return std::max<std::uint64_t>(size, fileExtent(metadata));
}

ErrorValue ArriRawImageDecoder::read(RgbImageDataTpl<unsigned short>& image, const void* bytes,
                                     unsigned long size) noexcept {
    // The sample type is deduced from the image, so the integer and half reads share every check.
    return renderFile(isSetUp_, settings_, numCpus_, image, bytes, size);
}

ErrorValue ArriRawImageDecoder::read(RgbImageDataTpl<half>& image, const void* bytes, unsigned long size) noexcept {
    return renderFile(isSetUp_, settings_, numCpus_, image, bytes, size);
}

ErrorValue ArriRawImageDecoder::read(RgbImageDataTpl<unsigned short>& image, const RawImageMetadata& metadata,
                                     const void* bytes, unsigned long size) noexcept {
    // The metadata must describe these same bytes: only its geometry is compared with the
    // settings, and the header inside the bytes is not parsed.
    return renderRead(isSetUp_, settings_, numCpus_, image, metadata, bytes, size);
}

ErrorValue ArriRawImageDecoder::read(RgbImageDataTpl<half>& image, const RawImageMetadata& metadata, const void* bytes,
                                     unsigned long size) noexcept {
    return renderRead(isSetUp_, settings_, numCpus_, image, metadata, bytes, size);
}

} // namespace ArriRaw
