/*
 * Encodes a frame as a TIFF in memory: encodeTiff sets the tags, writes the strips and the image
 * directory, then adds an Exif directory and links it. Zip strips are predicted and deflated here
 * on several threads and handed to libtiff as finished bytes, while other compressions go through
 * libtiff row by row. libtiff works on a MemoryFile through callbacks, and its first error message
 * is kept there for the exception that check throws. Closing the handle can still write, so the
 * bytes are taken only after it.
 */
#include "formats/ImageFileEntry.h"

#include <tiffio.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "base/RowBands.h"

namespace ari {
namespace {

// Used for the ROWSPERSTRIP tag, the bands and the strip index alike; these must agree, or readers
// would look for rows in the wrong strip.
constexpr int stripRows = 32;
constexpr int zipLevel = 3;  // as PNG's: 4 % larger than libtiff's default 6 for two thirds of the CPU (README)

// The file libtiff writes, in memory: it seeks back to link directories, so it is a growing
// buffer with a position.
struct MemoryFile {
    std::vector<unsigned char> bytes;
    // May lie beyond the end of `bytes` after a seek; a read there gives nothing and a write fills
    // the gap with zeros.
    std::uint64_t position = 0;
    std::string error;
};

tmsize_t readMemory(thandle_t handle, void* buffer, tmsize_t size)
{
    auto& file = *static_cast<MemoryFile*>(handle);
    if (file.position >= file.bytes.size() || size < 0) return 0;
    // A read that runs past the end is cut short, and the count returned tells libtiff so.
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(size), file.bytes.size() - file.position);
    std::memcpy(buffer, file.bytes.data() + file.position, n);
    file.position += n;
    return static_cast<tmsize_t>(n);
}

tmsize_t writeMemory(thandle_t handle, void* buffer, tmsize_t size)
{
    auto& file = *static_cast<MemoryFile*>(handle);
    if (size < 0) return -1;
    const std::uint64_t end = file.position + static_cast<std::uint64_t>(size);
    if (end > std::numeric_limits<std::uint32_t>::max()) return -1;  // classic TIFF stops at 4 GB
    try {  // no exception may cross libtiff
        // Grows only when the write passes the end, so going back to patch a link keeps what
        // follows it.
        if (end > file.bytes.size()) file.bytes.resize(end);
    } catch (const std::exception&) {
        return -1;
    }
    std::memcpy(file.bytes.data() + file.position, buffer, static_cast<std::size_t>(size));
    file.position = end;
    return size;
}

toff_t seekMemory(thandle_t handle, toff_t offset, int whence)
{
    auto& file = *static_cast<MemoryFile*>(handle);
    const std::uint64_t base = whence == SEEK_CUR ? file.position : whence == SEEK_END ? file.bytes.size() : 0;
    // toff_t is unsigned, so a negative offset arrives wrapped and the addition wraps it back:
    // from the end of 100 bytes, -10 gives 90.
    file.position = base + offset;
    return file.position;
}

// Nothing to release: the MemoryFile belongs to encodeTiff, which still needs its bytes after the
// close.
int closeMemory(thandle_t) { return 0; }
toff_t sizeOfMemory(thandle_t handle) { return static_cast<MemoryFile*>(handle)->bytes.size(); }
// Zero says that the file cannot be mapped, so libtiff reads through readMemory.
int mapNothing(thandle_t, void**, toff_t*) { return 0; }
void unmapNothing(thandle_t, void*, toff_t) {}

int keepError(TIFF*, void* user, const char*, const char* format, va_list arguments)
{
    auto& file = *static_cast<MemoryFile*>(user);
    char message[512];
    std::vsnprintf(message, sizeof message, format, arguments);
    // The first message is kept, as later ones are often only consequences of it. Messages over
    // 511 characters are cut.
    if (file.error.empty()) file.error = message;
    return 1;  // handled: nothing is printed
}

int ignoreWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// libtiff's handle on the memory file, closed with it.
class TiffHandle {
public:
    explicit TiffHandle(MemoryFile& file)
    {
        TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
        // Set for this handle rather than for the process, so encodes running side by side keep
        // their errors apart, and set before the open so that its own failure is recorded too.
        TIFFOpenOptionsSetErrorHandlerExtR(options, keepError, &file);
        TIFFOpenOptionsSetWarningHandlerExtR(options, ignoreWarning, &file);
        // "w" creates the file and "l" makes it little-endian. The zip strips are passed on as raw
        // bytes in that order, so the two must match.
        tiff_ = TIFFClientOpenExt("memory", "wl", &file, readMemory, writeMemory, seekMemory, closeMemory, sizeOfMemory,
                                  mapNothing, unmapNothing, options);
        TIFFOpenOptionsFree(options);
        if (!tiff_) throw std::runtime_error("cannot encode TIFF: " + file.error);
    }
    ~TiffHandle() { close(); }
    TiffHandle(const TiffHandle&) = delete;
    TiffHandle& operator=(const TiffHandle&) = delete;
    TIFF* get() const { return tiff_; }
    // May be called more than once: the pointer is cleared, so the destructor does nothing after
    // an explicit close.
    void close()
    {
        if (tiff_) TIFFClose(tiff_);
        tiff_ = nullptr;
    }

private:
    TIFF* tiff_ = nullptr;
};

void check(bool done, const MemoryFile& file, const char* what)
{
    if (!done) throw std::runtime_error(std::string("cannot encode TIFF: ") + what + (file.error.empty() ? "" : ": " + file.error));
}

// For zip strips the tag must name what predictRow did to the samples; for LZW it tells libtiff
// what to apply itself.
int predictorOf(const TiffFacts& facts)
{
    if (facts.compression == "none") return PREDICTOR_NONE;
    return facts.kind == SampleKind::Float ? PREDICTOR_FLOATINGPOINT : PREDICTOR_HORIZONTAL;
}

void setImageFields(TIFF* tiff, const FramePixels& pixels, const TiffFacts& facts)
{
    const int bits = static_cast<int>(sampleBytes(facts.kind) * 8);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(pixels.width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(pixels.height));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, facts.kind == SampleKind::Float ? SAMPLEFORMAT_IEEEFP : SAMPLEFORMAT_UINT);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, stripRows);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, facts.orientation);
    // Any name but "none" and "lzw" means deflate, the empty one included.
    const int compression = facts.compression == "none" ? COMPRESSION_NONE
                            : facts.compression == "lzw" ? COMPRESSION_LZW
                                                         : COMPRESSION_ADOBE_DEFLATE;
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
    // The predictor tag belongs to the codec, so libtiff knows it only once the compression is
    // set.
    if (compression != COMPRESSION_NONE) TIFFSetField(tiff, TIFFTAG_PREDICTOR, predictorOf(facts));
}

void setTextFields(TIFF* tiff, const TiffFacts& facts)
{
    const ImageFileFacts& c = facts.common;
    // An unset value leaves its tag out of the file.
    const auto text = [&](ttag_t tag, const std::optional<std::string>& value) {
        if (value) TIFFSetField(tiff, tag, value->c_str());
    };
    text(TIFFTAG_MAKE, c.make);
    text(TIFFTAG_MODEL, c.model);
    text(TIFFTAG_SOFTWARE, c.software);
    text(TIFFTAG_DATETIME, c.dateTime);
    text(TIFFTAG_IMAGEDESCRIPTION, c.description);
    text(TIFFTAG_COPYRIGHT, c.copyright);
    // The pixel aspect ratio as the ratio of the resolutions (pixels per unit across and down).
    if (c.pixelAspectRatio != 1.0f) {
        // A ratio of 2 gives 1 across and 2 down: twice as many pixels per unit of height, so each
        // is twice as wide as it is tall.
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 1.0f);
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, c.pixelAspectRatio);
    }
    if (!facts.xmp.empty()) TIFFSetField(tiff, TIFFTAG_XMLPACKET, static_cast<uint32_t>(facts.xmp.size()), facts.xmp.data());
}

// TIFF's horizontal predictor: each sample less the one a pixel before it, in the file's (this
// machine's) order; the floating-point one first splits each row's floats into byte planes, most
// significant first.
template <typename T>
void predictHorizontal(T* row, std::size_t count)
{
    // From the end backwards, so that row[i - 3] still holds its original value: 10 20 30 13 25 36
    // becomes 10 20 30 3 5 6. `count` must be at least 3, which encodeTiff ensures by refusing
    // empty images.
    for (std::size_t i = count - 1; i >= 3; --i) row[i] = static_cast<T>(row[i] - row[i - 3]);
}

void predictFloatingPoint(unsigned char* row, std::size_t floats, std::vector<unsigned char>& planes)
{
    // The caller passes the same buffer for all rows of a strip, so only the first row allocates.
    planes.resize(floats * 4);
    for (std::size_t i = 0; i < floats; ++i)
        for (int b = 0; b < 4; ++b) planes[(3 - b) * floats + i] = row[i * 4 + b];  // little-endian floats
    // The differences are between bytes three apart, one per channel, and run on across the
    // borders between planes. With 3 floats, bytes 0 to 2 are the most significant ones and byte
    // 3, the first of the next plane, is taken less byte 0.
    for (std::size_t i = floats * 4 - 1; i >= 3; --i) planes[i] = static_cast<unsigned char>(planes[i] - planes[i - 3]);
    std::memcpy(row, planes.data(), floats * 4);
}

void predictRow(unsigned char* row, std::size_t samples, SampleKind kind, std::vector<unsigned char>& scratch)
{
    if (kind == SampleKind::Uint8) predictHorizontal(row, samples);
    else if (kind == SampleKind::Uint16) predictHorizontal(reinterpret_cast<std::uint16_t*>(row), samples);
    else predictFloatingPoint(row, samples, scratch);
}

// Each strip's samples, predicted and deflated as one zlib stream.
std::vector<std::vector<unsigned char>> deflatedStrips(const FramePixels& pixels, const std::vector<std::uint16_t>& review,
                                                       SampleKind kind, int threads)
{
    const std::size_t samples = std::size_t(pixels.width) * 3;
    const std::size_t rowBytes = samples * sampleBytes(kind);
    // Rounded up: 70 rows give 3 strips, the last of 6 rows, whose buffer below is sized to just
    // those.
    std::vector<std::vector<unsigned char>> strips((pixels.height + stripRows - 1) / stripRows);
    forEachRowBand(pixels.height, stripRows, threads, [&](int first, int end) {
        std::vector<unsigned char> raw(rowBytes * (end - first)), scratch;
        for (int y = first; y < end; ++y) {
            unsigned char* row = raw.data() + rowBytes * (y - first);
            sampleRow(pixels, review, y, kind, row);
            predictRow(row, samples, kind, scratch);
        }
        std::vector<unsigned char>& strip = strips[first / stripRows];
        // `size` goes in as the room available and comes back as the length written, to which the
        // strip is then cut.
        uLongf size = compressBound(static_cast<uLong>(raw.size()));
        strip.resize(size);
        if (compress2(strip.data(), &size, raw.data(), static_cast<uLong>(raw.size()), zipLevel) != Z_OK)
            throw std::runtime_error("cannot encode TIFF: zlib failed to deflate a strip");
        strip.resize(size);
    });
    return strips;
}

void writeZipStrips(TIFF* tiff, const MemoryFile& file, const FramePixels& pixels, const std::vector<std::uint16_t>& review,
                    SampleKind kind, int threads)
{
    // Only the deflating is spread over threads: the handle is not made for concurrent use, so
    // strips are written one after another once all are ready. A raw write bypasses libtiff's
    // codec and predictor, so the tags from setImageFields must already describe these bytes.
    const auto strips = deflatedStrips(pixels, review, kind, threads);
    for (std::size_t s = 0; s < strips.size(); ++s)
        check(TIFFWriteRawStrip(tiff, static_cast<uint32_t>(s), const_cast<unsigned char*>(strips[s].data()),
                                static_cast<tmsize_t>(strips[s].size())) >= 0,
              file, "a strip");
}

// Strips libtiff encodes itself (none, LZW), row by row.
void writeRows(TIFF* tiff, const MemoryFile& file, const FramePixels& pixels, const std::vector<std::uint16_t>& review, SampleKind kind)
{
    std::vector<unsigned char> row(std::size_t(pixels.width) * 3 * sampleBytes(kind));
    for (int y = 0; y < pixels.height; ++y) {
        // Filled afresh for each row, as libtiff's predictor may difference the buffer in place.
        // Rows go in ascending order, which compressed strips require.
        sampleRow(pixels, review, y, kind, row.data());
        check(TIFFWriteScanline(tiff, row.data(), static_cast<uint32_t>(y), 0) == 1, file, "a row");
    }
}

// The Exif directory, written after the image's and linked from it. No ISO: it goes in XMP
// (exifEX:PhotographicSensitivity), as files were written before.
void writeExifDirectory(TIFF* tiff, const MemoryFile& file, const ImageFileFacts& c)
{
    // Replaces the handle's current directory, so the image's must have been written before.
    check(TIFFCreateEXIFDirectory(tiff) == 0, file, "the Exif directory");
    if (c.exposureTime) TIFFSetField(tiff, EXIFTAG_EXPOSURETIME, static_cast<double>(*c.exposureTime));
    if (c.fNumber) TIFFSetField(tiff, EXIFTAG_FNUMBER, static_cast<double>(*c.fNumber));
    if (c.focalLength) TIFFSetField(tiff, EXIFTAG_FOCALLENGTH, static_cast<double>(*c.focalLength));
    TIFFSetField(tiff, EXIFTAG_COLORSPACE, 0xffff);  // uncalibrated: never the sRGB readers assume
    if (c.bodySerialNumber) TIFFSetField(tiff, EXIFTAG_BODYSERIALNUMBER, c.bodySerialNumber->c_str());
    if (c.lensModel) TIFFSetField(tiff, EXIFTAG_LENSMODEL, c.lensModel->c_str());
    uint64_t exifOffset = 0;
    check(TIFFWriteCustomDirectory(tiff, &exifOffset) == 1, file, "the Exif directory");
    // The Exif offset is known only after the write above, so the image directory is loaded again
    // from the memory file, given the link and rewritten.
    check(TIFFSetDirectory(tiff, 0) == 1, file, "the image directory");
    TIFFSetField(tiff, TIFFTAG_EXIFIFD, exifOffset);
    check(TIFFRewriteDirectory(tiff) == 1, file, "the image directory");
}

} // namespace

std::vector<unsigned char> encodeTiff(const FramePixels& pixels, const std::vector<std::uint16_t>& review, const TiffFacts& facts,
                                      int threads)
{
    // Checked first, as the strip and predictor arithmetic below counts on at least one pixel.
    if (pixels.width <= 0 || pixels.height <= 0) throw std::runtime_error("cannot encode TIFF: the image is empty");
    MemoryFile file;
    // A first guess of half the raw size, to spare regrowing: 1920x1080 at 16 bits reserves
    // 6,286,336 bytes. writeMemory grows it where that falls short.
    file.bytes.reserve(std::size_t(pixels.width) * pixels.height * 3 * sampleBytes(facts.kind) / 2 + 65536);
    // Declared after `file` and so destroyed before it, since closing still uses the memory file,
    // also when an exception unwinds.
    TiffHandle tiff(file);
    setImageFields(tiff.get(), pixels, facts);
    setTextFields(tiff.get(), facts);
    if (facts.compression == "zip" || facts.compression.empty())
        writeZipStrips(tiff.get(), file, pixels, review, facts.kind, threads);
    else
        writeRows(tiff.get(), file, pixels, review, facts.kind);
    check(TIFFWriteDirectory(tiff.get()) == 1, file, "the image directory");
    writeExifDirectory(tiff.get(), file, facts.common);
    // TIFFClose returns nothing, so a failure of its last writes shows only in the kept error,
    // examined next; the destructor would be too late for that.
    tiff.close();
    if (!file.error.empty()) throw std::runtime_error("cannot encode TIFF: " + file.error);
    return std::move(file.bytes);
}

} // namespace ari
