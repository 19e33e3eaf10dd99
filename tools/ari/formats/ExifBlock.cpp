/*
 * Turns a frame's facts into two lists of fields whose values are already little-endian bytes,
 * then lays each list out as a TIFF directory. The image's directory is measured before it is
 * written, because its last entry holds the offset of the Exif directory that follows it. Nothing
 * sorts the fields: they are written in the order they were pushed, so a new one must be inserted
 * by tag number.
 */
#include "formats/ExifBlock.h"

#include <cmath>
#include <cstdint>
#include <numeric>
#include <stdexcept>
#include <string>

namespace ari {
namespace {

enum FieldType : std::uint16_t { Ascii = 2, Short = 3, Long = 4, Rational = 5, Undefined = 7 };

struct Field {
    std::uint16_t tag;
    FieldType type;
    // Counts values of the type, not bytes: a Rational has count 1 and eight bytes, a text counts
    // its closing NUL.
    std::uint32_t count;
    std::vector<unsigned char> value;  // little-endian
};

void put16(std::vector<unsigned char>& out, unsigned value)
{
    out.push_back(static_cast<unsigned char>(value));
    out.push_back(static_cast<unsigned char>(value >> 8));
}

void put32(std::vector<unsigned char>& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

Field text(std::uint16_t tag, const std::string& value)
{
    Field field{tag, Ascii, static_cast<std::uint32_t>(value.size() + 1), {value.begin(), value.end()}};
    field.value.push_back(0);
    return field;
}

Field shortValue(std::uint16_t tag, unsigned value)
{
    Field field{tag, Short, 1, {}};
    put16(field.value, value);
    return field;
}

Field bytes(std::uint16_t tag, const std::string& value) { return {tag, Undefined, static_cast<std::uint32_t>(value.size()), {value.begin(), value.end()}}; }

// A positive number as a fraction: 1/N for exposure times that are such, else in ten-thousandths,
// in lowest terms.
Field rational(std::uint16_t tag, double value)
{
    std::uint32_t numerator = 0, denominator = 1;
    // Tested on the reciprocal: 0.02 gives 50 and becomes 1/50, while 0.4 gives 2.5 and falls to
    // the other branch, 4000/10000, reduced to 2/5.
    if (value > 0 && value < 1 && std::abs(1 / value - std::round(1 / value)) < 1e-3) {
        numerator = 1;
        denominator = static_cast<std::uint32_t>(std::lround(1 / value));
    } else {
        denominator = 10000;
        // The cap keeps the product at 4,000,000,000, which still fits 32 bits. 2.8 becomes
        // 28000/10000 and then 14/5; zero becomes 0/1.
        numerator = static_cast<std::uint32_t>(std::llround(std::min(value, 400000.0) * denominator));
        const std::uint32_t divisor = std::gcd(numerator, denominator);
        numerator /= divisor > 0 ? divisor : 1;
        denominator /= divisor > 0 ? divisor : 1;
    }
    Field field{tag, Rational, 1, {}};
    put32(field.value, numerator);
    put32(field.value, denominator);
    return field;
}

// Must agree byte for byte with what writeDirectory appends: a two-byte count, twelve bytes per
// entry, a four-byte link, then each value longer than four bytes, rounded up to even (five bytes
// take six).
std::size_t directoryBytes(const std::vector<Field>& fields)
{
    std::size_t size = 2 + 12 * fields.size() + 4;
    for (const Field& field : fields)
        if (field.value.size() > 4) size += (field.value.size() + 1) & ~std::size_t(1);
    return size;
}

// A directory at `out.size()` (its offset from the TIFF header), its longer values after it.
void writeDirectory(std::vector<unsigned char>& out, const std::vector<Field>& fields, std::size_t tiffStart)
{
    const std::size_t start = out.size() - tiffStart;
    // The first byte after the entries and the link, where the longer values will land once they
    // are appended.
    std::size_t valueAt = start + 2 + 12 * fields.size() + 4;
    std::vector<unsigned char> values;
    put16(out, static_cast<unsigned>(fields.size()));
    for (const Field& field : fields) {
        put16(out, field.tag);
        put16(out, field.type);
        put32(out, field.count);
        if (field.value.size() <= 4) {
            // A short value sits in the entry itself, in place of an offset, filled up with zeros:
            // orientation 6 is stored as 6, 0, 0, 0.
            std::vector<unsigned char> inline4 = field.value;
            inline4.resize(4, 0);
            out.insert(out.end(), inline4.begin(), inline4.end());
            continue;
        }
        // The offset is taken before the value is appended, so it points at the value's first
        // byte.
        put32(out, static_cast<std::uint32_t>(valueAt + values.size()));
        values.insert(values.end(), field.value.begin(), field.value.end());
        if (values.size() % 2) values.push_back(0);  // values start on word boundaries
    }
    put32(out, 0);  // no next directory
    out.insert(out.end(), values.begin(), values.end());
}

std::vector<Field> imageFields(const ImageFileFacts& facts, int orientation)
{
    std::vector<Field> fields;
    if (facts.description) fields.push_back(text(270, *facts.description));
    fields.push_back(text(271, facts.make));
    if (facts.model) fields.push_back(text(272, *facts.model));
    fields.push_back(shortValue(274, static_cast<unsigned>(orientation)));
    fields.push_back(text(305, facts.software));
    if (facts.dateTime) fields.push_back(text(306, *facts.dateTime));
    if (facts.copyright) fields.push_back(text(33432, *facts.copyright));
    return fields;
}

std::vector<Field> exifFields(const ImageFileFacts& facts)
{
    std::vector<Field> fields;
    if (facts.exposureTime) fields.push_back(rational(33434, *facts.exposureTime));
    if (facts.fNumber) fields.push_back(rational(33437, *facts.fNumber));
    // A Short holds 16 bits, so a higher ISO is written as 65535 instead of wrapping round.
    if (facts.iso) fields.push_back(shortValue(34855, static_cast<unsigned>(std::min(*facts.iso, 65535))));
    fields.push_back(bytes(36864, "0230"));              // Exif version 2.3
    // The explicit length keeps the last zero byte, at which a plain C string would end.
    fields.push_back(bytes(37121, std::string("\1\2\3\0", 4)));  // Y Cb Cr
    if (facts.focalLength) fields.push_back(rational(37386, *facts.focalLength));
    fields.push_back(bytes(40960, "0100"));              // Flashpix version 1.0
    fields.push_back(shortValue(40961, 0xffff));         // uncalibrated: never the sRGB readers assume
    if (facts.bodySerialNumber) fields.push_back(text(42033, *facts.bodySerialNumber));
    if (facts.lensModel) fields.push_back(text(42036, *facts.lensModel));
    return fields;
}

} // namespace

std::vector<char> exifBlock(const ImageFileFacts& facts, int orientation)
{
    std::vector<Field> image = imageFields(facts, orientation);
    const std::vector<Field> exif = exifFields(facts);
    constexpr std::size_t headerBytes = 8;
    image.push_back({34665, Long, 1, {}});  // where the Exif directory is, known once the image's is sized
    // The new entry is already counted here, and its four bytes stay inline, so filling it in does
    // not change the size. Four entries with two five-byte texts take 2 + 48 + 4 + 12 = 66 bytes,
    // which puts the Exif directory at 74.
    put32(image.back().value, static_cast<std::uint32_t>(headerBytes + directoryBytes(image)));

    std::vector<unsigned char> out = {'E', 'x', 'i', 'f', 0, 0};
    // Offsets count from here, after the six signature bytes, not from the start of the block.
    const std::size_t tiffStart = out.size();
    out.insert(out.end(), {'I', 'I', 42, 0});
    put32(out, headerBytes);
    writeDirectory(out, image, tiffStart);
    writeDirectory(out, exif, tiffStart);
    // The segment's 16-bit length includes its own two bytes, which leaves 65533 for the block.
    if (out.size() > 65533) throw std::runtime_error("the Exif block is longer than a JPEG segment holds");
    return {out.begin(), out.end()};
}

} // namespace ari
