#include "formats/DpxEncoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "base/RowBands.h"
#include "formats/SampleRows.h"
#include "readerhost/FrameMetadata.h"

namespace ari {
namespace {

constexpr std::size_t imageOffset = 8192;  // where readers that page the file expect the pixels
constexpr std::uint32_t undefined32 = 0xffffffffu;
constexpr float undefinedFloat = std::numeric_limits<float>::quiet_NaN();

// The header under construction, in little-endian order ("XPDS", which every DPX reader swaps as
// needed): unset integers all ones, unset reals NaN, unset texts NUL.
class DpxHeader {
public:
    explicit DpxHeader(unsigned char* bytes) : bytes_(bytes) {}

    void u8(std::size_t at, unsigned value) { bytes_[at] = static_cast<unsigned char>(value); }
    void u16(std::size_t at, unsigned value)
    {
        bytes_[at] = static_cast<unsigned char>(value);
        bytes_[at + 1] = static_cast<unsigned char>(value >> 8);
    }
    void u32(std::size_t at, std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i) bytes_[at + i] = static_cast<unsigned char>(value >> (8 * i));
    }
    void r32(std::size_t at, float value)
    {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, 4);
        u32(at, bits);
    }
    // Cut to the field, which keeps a NUL only when there is room.
    void text(std::size_t at, std::size_t size, const std::string& value)
    {
        std::memset(bytes_ + at, 0, size);
        std::memcpy(bytes_ + at, value.data(), std::min(size, value.size()));
    }
    void unset(std::size_t at, std::size_t size) { std::memset(bytes_ + at, 0xff, size); }

private:
    unsigned char* bytes_;
};

// DPX's transfer and colorimetric codes for OpenImageIO's names.
unsigned characteristicCode(const std::string& name)
{
    if (name == "Linear") return 2;
    if (name == "ITU-R 709-4") return 6;
    return 0;  // user defined
}

// DPX orientation: 0 left to right and top to bottom, 1 right to left, 2 bottom to top, 3 both.
unsigned dpxOrientation(int tiffOrientation)
{
    switch (tiffOrientation) {
    case 2: return 1;
    case 3: return 3;
    case 4: return 2;
    default: return 0;
    }
}

// "YYYY:MM:DD hh:mm:ss" as DPX's "YYYY:MM:DD:hh:mm:ssZ".
std::string dpxDateTime(const std::string& exif)
{
    std::string text = exif.substr(0, 19);
    if (text.size() > 10 && text[10] == ' ') text[10] = ':';
    return text + "Z";
}

// The pixel aspect ratio as the orientation header's pair of whole numbers.
void writeAspect(DpxHeader& header, float aspect)
{
    std::uint32_t horizontal = 1, vertical = 1;
    if (aspect > 0 && std::isfinite(aspect) && aspect != 1.0f) {
        // The smallest denominator up to 10000 that gives the ratio to single precision.
        for (vertical = 1; vertical < 10000; ++vertical)
            if (std::abs(std::round(aspect * vertical) / vertical - aspect) <= aspect * 1e-6f) break;
        horizontal = static_cast<std::uint32_t>(std::lround(std::min(aspect, 400000.0f) * vertical));
    }
    header.u32(1628, horizontal);
    header.u32(1632, vertical);
}

// Rows start on 32-bit words.
std::size_t rowBytes(int width, int bits)
{
    if (bits == 10) return std::size_t(width) * 4;
    if (bits == 12) return (std::size_t(width) * 36 + 31) / 32 * 4;
    return std::size_t(width) * 6;
}

void writeFileHeader(DpxHeader& header, const DpxFacts& facts, const std::string& finalName, std::size_t fileSize)
{
    header.text(0, 4, "XPDS");
    header.u32(4, imageOffset);
    header.text(8, 8, "V2.0");
    header.u32(16, static_cast<std::uint32_t>(fileSize));
    header.u32(20, 1);  // a new frame, not a copy of the one before
    header.u32(24, 1664);
    header.u32(28, 384);
    header.u32(32, 0);
    header.text(36, 100, finalName);
    header.text(136, 24, facts.common.dateTime ? dpxDateTime(*facts.common.dateTime) : std::string());
    header.text(160, 100, facts.common.software);
    header.text(260, 200, facts.common.description.value_or(""));
    header.text(460, 200, facts.common.copyright.value_or(""));
    header.text(664, 104, "");
}

void writeImageElement(DpxHeader& header, const DpxFacts& facts)
{
    constexpr std::size_t element = 780;
    header.u32(element, 0);  // unsigned
    header.u32(element + 4, undefined32);
    header.r32(element + 8, undefinedFloat);
    header.u32(element + 12, undefined32);
    header.r32(element + 16, undefinedFloat);
    header.u8(element + 20, 50);  // RGB
    header.u8(element + 21, characteristicCode(facts.colorCodes.transfer));
    header.u8(element + 22, characteristicCode(facts.colorCodes.colorimetric));
    header.u8(element + 23, static_cast<unsigned>(facts.bits));
    header.u16(element + 24, facts.bits == 12 ? 0 : 1);  // 12-bit packed as one stream, the others filled to words
    header.u16(element + 26, 0);                         // no run-length encoding
    header.u32(element + 28, imageOffset);
    header.u32(element + 32, 0);
    header.u32(element + 36, 0);
    // The colour space's name where it fits whole (32 characters), never cut.
    const bool fits = facts.common.colorSpace && facts.common.colorSpace->size() <= 32;
    header.text(element + 40, 32, fits ? *facts.common.colorSpace : std::string());
}

// The seven elements this file does not have.
void writeUnusedElements(DpxHeader& header)
{
    for (std::size_t element = 780 + 72; element < 780 + 8 * 72; element += 72) {
        header.unset(element, 40);
        header.r32(element + 8, 4294967295.0f);
        header.r32(element + 16, 4294967295.0f);
        header.text(element + 40, 32, "");
    }
    header.text(1356, 52, "");
}

void writeImageHeader(DpxHeader& header, const DpxFacts& facts, int width, int height)
{
    header.u16(768, dpxOrientation(facts.orientation));
    header.u16(770, 1);
    header.u32(772, static_cast<std::uint32_t>(width));
    header.u32(776, static_cast<std::uint32_t>(height));
    writeImageElement(header, facts);
    writeUnusedElements(header);
}

void writeOrientationHeader(DpxHeader& header, const DpxFacts& facts, int width, int height)
{
    header.u32(1408, 0);
    header.u32(1412, 0);
    header.r32(1416, undefinedFloat);
    header.r32(1420, undefinedFloat);
    header.u32(1424, static_cast<std::uint32_t>(width));
    header.u32(1428, static_cast<std::uint32_t>(height));
    header.text(1432, 100, facts.clipName.value_or(""));
    header.text(1532, 24, facts.common.dateTime ? dpxDateTime(*facts.common.dateTime) : std::string());
    header.text(1556, 32, facts.inputDevice.value_or(""));
    header.text(1588, 32, facts.common.bodySerialNumber.value_or(""));
    writeAspect(header, facts.common.pixelAspectRatio);
    header.r32(1636, undefinedFloat);
    header.r32(1640, undefinedFloat);
    header.text(1644, 20, "");
}

void writeFilmHeader(DpxHeader& header, const DpxFacts& facts)
{
    header.text(1664, 48, "");  // film maker, type, offset, prefix, count and format
    header.r32(1724, facts.common.frameRate ? static_cast<float>(facts.common.frameRate->value()) : undefinedFloat);
    header.r32(1728, facts.shutterAngle.value_or(undefinedFloat));
    header.text(1732, 188, "");  // frame and slate texts, reserved
}

void writeTelevisionHeader(DpxHeader& header, const DpxFacts& facts)
{
    if (facts.common.timeCode) {
        header.u32(1920, readerhost::smpteTimeWord(*facts.common.timeCode));
        header.u32(1924, 0);
    }
    header.u8(1930, 0);
    for (std::size_t real = 1932; real < 1972; real += 4) header.r32(real, undefinedFloat);
    if (facts.common.frameRate) header.r32(1940, static_cast<float>(facts.common.frameRate->value()));
    if (facts.colorCodes.gamma) header.r32(1948, *facts.colorCodes.gamma);
    header.text(1972, 76, "");
}

unsigned nearestCode(std::uint16_t code, unsigned maximum) { return (code * maximum + 32767u) / 65535u; }

// 10-bit: R, G, B from the top of one 32-bit word, two bits left over; 12-bit: one stream of
// 12-bit fields from the lowest bit of each word up; 16-bit: one word each.
void packRow(const std::uint16_t* row, int width, int bits, unsigned char* out)
{
    DpxHeader words(out);
    const std::size_t samples = std::size_t(width) * 3;
    if (bits == 10) {
        for (std::size_t x = 0; x < std::size_t(width); ++x)
            words.u32(x * 4, nearestCode(row[3 * x], 1023) << 22 | nearestCode(row[3 * x + 1], 1023) << 12 |
                                 nearestCode(row[3 * x + 2], 1023) << 2);
    } else if (bits == 12) {
        std::memset(out, 0, rowBytes(width, bits));
        for (std::size_t i = 0; i < samples; ++i) {
            const std::size_t bit = i * 12;
            const unsigned shifted = nearestCode(row[i], 4095) << (bit % 8);
            out[bit / 8] |= static_cast<unsigned char>(shifted);
            out[bit / 8 + 1] |= static_cast<unsigned char>(shifted >> 8);
        }
    } else {
        for (std::size_t i = 0; i < samples; ++i) words.u16(i * 2, row[i]);
    }
}

} // namespace

std::vector<unsigned char> encodeDpx(const FramePixels& pixels, const std::vector<std::uint16_t>& review, const DpxFacts& facts,
                                     const std::string& finalName, int threads)
{
    const int width = pixels.width, height = pixels.height;
    if (width <= 0 || height <= 0) throw std::runtime_error("cannot encode DPX: the image is empty");
    const std::size_t row = rowBytes(width, facts.bits);
    const std::size_t fileSize = imageOffset + row * height;
    if (fileSize > undefined32) throw std::runtime_error("cannot encode DPX: the image is larger than 4 GB");
    std::vector<unsigned char> out(fileSize);
    DpxHeader header(out.data());
    header.unset(0, imageOffset);
    writeFileHeader(header, facts, finalName, fileSize);
    writeImageHeader(header, facts, width, height);
    writeOrientationHeader(header, facts, width, height);
    writeFilmHeader(header, facts);
    writeTelevisionHeader(header, facts);
    forEachRowBand(height, 32, threads, [&](int first, int end) {
        std::vector<std::uint16_t> codes(std::size_t(width) * 3);
        for (int y = first; y < end; ++y) {
            sampleRow(pixels, review, y, SampleKind::Uint16, codes.data());
            packRow(codes.data(), width, facts.bits, out.data() + imageOffset + row * y);
        }
    });
    return out;
}

} // namespace ari
