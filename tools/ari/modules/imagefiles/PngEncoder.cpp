/*
 * Encodes an image as PNG with libpng writing the container and pngImageData supplying the already
 * compressed pixels. encodePng prepares everything that owns memory, then writePng makes the
 * libpng calls. A PngOutput links the two: libpng's callbacks append the file to it and leave the
 * error text in it. Errors inside libpng return by longjmp and become an exception only once back
 * in encodePng.
 */
#include "formats/ImageFileEntry.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "PngImageData.h"

namespace ari {
namespace {

// The most one IDAT chunk holds; 2.5 MiB of data makes chunks of 1, 1 and 0.5 MiB, which readers
// join into one stream.
constexpr std::size_t idatBytes = 1 << 20;

struct PngOutput {
    std::vector<unsigned char> bytes;
    // Still empty after a failure when libpng gave no message; encodePng then uses a text of its
    // own.
    char error[256] = {};
};

// No exception may cross libpng: a failed allocation becomes libpng's error.
void appendBytes(png_structp png, png_bytep data, png_size_t size)
{
    auto& out = *static_cast<PngOutput*>(png_get_io_ptr(png));
    bool appended = true;
    try {
        out.bytes.insert(out.bytes.end(), data, data + size);
    } catch (const std::exception&) {
        appended = false;
    }
    // Raised outside the catch block, as png_error jumps away and would skip the end of the
    // exception's handling.
    if (!appended) png_error(png, "out of memory for the encoded image");
}

// Given because libpng would otherwise use its default flush, which takes the output pointer for a
// FILE.
void flushNothing(png_structp) {}

// libpng requires that its error handler does not return. The message is copied first, cut to 255
// characters if longer, as it may not outlive the jump.
[[noreturn]] void jumpBack(png_structp png, png_const_charp message)
{
    auto& out = *static_cast<PngOutput*>(png_get_error_ptr(png));
    std::snprintf(out.error, sizeof out.error, "%s", message);
    png_longjmp(png, 1);
}

// Without a handler libpng prints its warnings to stderr.
void ignoreWarning(png_structp, png_const_charp) {}

// Owns the strings that libpng's png_text entries only point to.
struct PngText {
    std::string key, value;
};

// The texts as files were written before, in this order.
std::vector<PngText> textsOf(const ImageFileFacts& facts)
{
    std::vector<PngText> texts = {{"Software", facts.software}, {"Make", facts.make}};
    const auto add = [&](const char* key, const std::optional<std::string>& value) {
        if (value) texts.push_back({key, *value});
    };
    add("Model", facts.model);
    add("Exif:LensModel", facts.lensModel);
    add("Exif:BodySerialNumber", facts.bodySerialNumber);
    add("Copyright", facts.copyright);
    add("Description", facts.description);
    add("oiio:ColorSpace", facts.colorSpace);
    return texts;
}

void setTime(png_structp png, png_infop info, const std::string& exifDate)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // Unless all six numbers are read, the file gets no time chunk.
    if (std::sscanf(exifDate.c_str(), "%4d:%2d:%2d %2d:%2d:%2d", &year, &month, &day, &hour, &minute, &second) != 6) return;
    png_time time{};
    time.year = static_cast<png_uint_16>(year);
    time.month = static_cast<png_byte>(month);
    time.day = static_cast<png_byte>(day);
    time.hour = static_cast<png_byte>(hour);
    time.minute = static_cast<png_byte>(minute);
    time.second = static_cast<png_byte>(second);
    png_set_tIME(png, info, &time);
}

// Everything libpng does happens here, between setjmp and the return: no object with a
// destructor lives in this frame, as libpng's errors jump back to it.
bool writePng(PngOutput& out, int width, int height, int bits, const ImageFileFacts& facts, const std::vector<png_text>& texts,
              const std::vector<unsigned char>& imageData)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &out, jumpBack, ignoreWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // `png` and `info` are set before setjmp, so they still hold their values when an error jumps
    // back here to free them.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_set_write_fn(png, &out, appendBytes, flushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), bits, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (facts.colorSpace && *facts.colorSpace == "Linear") png_set_gAMA(png, info, 1.0);
    png_set_oFFs(png, info, 0, 0, PNG_OFFSET_PIXEL);
    // Only the ratio counts, as the unit is unknown. Wider pixels mean fewer per unit across than
    // down: a ratio of 2.0 gives 100 by 200.
    png_set_pHYs(png, info, 100, static_cast<png_uint_32>(std::lround(100.0 * facts.pixelAspectRatio)), PNG_RESOLUTION_UNKNOWN);
    if (facts.dateTime) setTime(png, info, *facts.dateTime);
    // Text, time and the other settings must be in place before png_write_info, which writes them
    // out.
    png_set_text(png, info, texts.data(), static_cast<int>(texts.size()));
    png_write_info(png, info);
    // The image data is deflated already: written as chunks of its own, then the end.
    for (std::size_t at = 0; at < imageData.size(); at += idatBytes)
        png_write_chunk(png, reinterpret_cast<png_const_bytep>("IDAT"), imageData.data() + at, std::min(idatBytes, imageData.size() - at));
    // Written by hand because png_write_end fails when libpng has not written the image data
    // itself.
    png_write_chunk(png, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

std::vector<unsigned char> encodePng(const FramePixels& pixels, const std::vector<std::uint16_t>& review, SampleKind kind,
                                     const ImageFileFacts& facts, int threads)
{
    if (pixels.width <= 0 || pixels.height <= 0) throw std::runtime_error("cannot encode PNG: the image is empty");
    // Compressed before libpng is involved, so an exception here unwinds normally.
    const std::vector<unsigned char> imageData = pngImageData(pixels, review, kind, pngZipLevel, threads);
    std::vector<PngText> texts = textsOf(facts);
    std::vector<png_text> pngTexts(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        pngTexts[i].compression = PNG_TEXT_COMPRESSION_NONE;
        // These point into `texts`, which must stay unchanged until writePng returns.
        pngTexts[i].key = texts[i].key.data();
        pngTexts[i].text = texts[i].value.data();
        pngTexts[i].text_length = texts[i].value.size();
    }
    PngOutput out;
    // Room for the headers and texts beside the image data, so that appending seldom has to
    // reallocate.
    out.bytes.reserve(imageData.size() + 4096);
    if (!writePng(out, pixels.width, pixels.height, kind == SampleKind::Uint8 ? 8 : 16, facts, pngTexts, imageData))
        throw std::runtime_error(std::string("cannot encode PNG: ") + (out.error[0] ? out.error : "libpng failed"));
    // A member is not moved on return by itself; without std::move the whole file would be copied.
    return std::move(out.bytes);
}

} // namespace ari
