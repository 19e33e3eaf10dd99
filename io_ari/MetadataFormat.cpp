/*
 * Turns raw header words and bytes into the texts shown as frame attributes. Packed decimal fields
 * pass through bcdValue and an integer-only snprintf helper, while floating values pass through
 * numberText, so neither route depends on the locale. Coded words are mapped by switches, some of
 * which return an empty text for an unknown code and others a default word. The functions share no
 * state and can be called in any order.
 */
#include "MetadataFormat.h"

#include <charconv>
#include <cstdio>

#include "ArriRaw/TargetColorSpace.h"

namespace ioari {

std::string byteFieldText(const void* bytes, std::size_t size)
{
    // The length is passed explicitly because the field may contain zero bytes; building from the
    // pointer alone would stop at the first one.
    std::string text(static_cast<const char*>(bytes), size);
    for (char& c : text)
        if (c == '\x7f') c = '?';
    return text;
}

std::string uuidText(const std::uint8_t bytes[16])
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (int i = 0; i < 16; ++i) {
        // A dash goes before bytes 4, 6, 8 and 10, giving 32 digits plus 4 dashes, the 36
        // characters reserved above.
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

// For example 0x59 gives 59. Nibbles are not validated: 0x1F gives 10 + 15 = 25, and 0xFF gives
// 165, so a result can have three digits.
int bcdValue(std::uint8_t byte) { return (byte >> 4) * 10 + (byte & 15); }

namespace {

int bcdByte(std::uint32_t word, int index)  // index 0 is the most significant byte
{
    // Index 0 shifts by 24 and index 3 by 0; the index must stay within 0 to 3.
    return bcdValue(static_cast<std::uint8_t>(word >> (24 - 8 * index)));
}

// snprintf of integers only, so the locale cannot change the text.
template <class... Args>
std::string format(const char* pattern, Args... args)
{
    char buffer[64];
    // snprintf returns the untruncated length, so a text must fit in 63 characters for the copy
    // below to be valid. The patterns in use reach 15 at most, even with out-of-range digits.
    const int n = std::snprintf(buffer, sizeof buffer, pattern, args...);
    return std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
}

} // namespace

// For example 0x10203015 gives "10:20:30:15".
std::string timecodeText(std::uint32_t word)
{
    return format("%02d:%02d:%02d:%02d", bcdByte(word, 0), bcdByte(word, 1), bcdByte(word, 2), bcdByte(word, 3));
}

std::string dateTimeText(std::uint32_t date, std::uint32_t time)
{
    return format("%02d%02d-%02d-%02d", bcdByte(date, 0), bcdByte(date, 1), bcdByte(date, 2), bcdByte(date, 3)) +
           " " +
           format("%02d:%02d:%02d.%02d", bcdByte(time, 0), bcdByte(time, 1), bcdByte(time, 2), bcdByte(time, 3));
}

std::string timeZoneText(const std::int8_t utc[4], const std::int8_t dst[4])
{
    // Digits are stored lowest first: {0, 3, 5, 0} gives hours 0 * 10 + 5 and minutes 3 * 10 + 0,
    // hence "05:30 UTC".
    return format("%02d:%02d UTC", utc[3] * 10 + utc[2], utc[1] * 10 + utc[0]) + " " +
           format("%02d:%02d DST", dst[3] * 10 + dst[2], dst[1] * 10 + dst[0]);
}

std::string numberText(double value)
{
    // to_chars in general format with precision 6 is printf's %g in the C locale, which is what
    // a default std::ostream writes.
    char buffer[64];
    // The result's error code needs no check: six significant digits with sign and exponent fit
    // easily in 64 characters. As an example, 1000000 becomes "1e+06".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return std::string(buffer, result.ptr);
}

std::string tripleText(const float values[3])
{
    return numberText(values[0]) + " " + numberText(values[1]) + " " + numberText(values[2]);
}

std::string hemisphereText(std::uint32_t value, bool positive, char positiveLetter, char negativeLetter)
{
    // The stored value is unsigned, so the direction comes only from the flag. Six significant
    // digits remain: 481234567 becomes "48.1235 deg" plus the letter.
    return numberText(value / 10000000.0) + " deg " + (positive ? positiveLetter : negativeLetter);
}

std::string scaledTripleText(const std::uint32_t values[3], double divisor, const char* suffix)
{
    // The suffix follows the third number directly, so any space before it must be part of the
    // suffix.
    return numberText(values[0] / divisor) + " " + numberText(values[1] / divisor) + " " +
           numberText(values[2] / divisor) + suffix;
}

std::string yesNoText(std::uint32_t word) { return word != 0 ? "YES" : "NO"; }

std::string dataTypeText(std::uint32_t word)
{
    switch (word) {
    case 1: return "12 Bit RAW";
    case 2: return "12 in 16 Bit RAW";
    case 4: return "16 Bit RAW";
    default: return "";
    }
}

std::string dataSpaceText(std::uint32_t word)
{
    switch (word) {
    case 0: return "Linear";
    case 1: return "LogC";
    default: return "";
    }
}

std::string flipText(std::uint32_t word)
{
    switch (word) {
    case 1: return "Horizontal";
    case 2: return "Vertical";
    case 3: return "Both";
    default: return "";
    }
}

std::string focusUnitText(std::uint32_t word) { return word == 0 ? "Foot" : "Meter"; }

std::string lookModeText(std::uint32_t word)
{
    switch (word) {
    case 0: return "ARRI_LOOK_NONE";
    case 1: return "ARRI_LOOK_ALEXA_VIDEO";
    case 2: return "ARRI_LOOK_CDL_VIDEO";
    case 3: return "ARRI_LOOK_CDL_LOGC";
    default: return "";
    }
}

// Unlike flipText, this gives every unlisted value a word, so 0 and unknown codes both read
// "Independent".
std::string stereoRoleText(std::uint32_t word)
{
    switch (word) {
    case 1: return "Master";
    case 2: return "Slave";
    default: return "Independent";
    }
}

std::string stereoChannelText(std::uint32_t word)
{
    switch (word) {
    case 1: return "Left Eye";
    case 2: return "Right Eye";
    case 3: return "Multi";
    default: return "Single";
    }
}

std::string cameraFlagsText(std::uint8_t firstByte)
{
    // The two bits are tested independently and each name brings its own trailing space, so 3
    // gives both names and a final space. Other bits are ignored, and 0 gives an empty text.
    std::string text;
    if (firstByte & 1) text += "MirrorShutterRunning ";
    if (firstByte & 2) text += "VariFrame ";
    return text;
}

int targetColorSpaceNumber(std::uint32_t word)
{
    // The optional itself is tested, not its number, so a colour space numbered 0 would not be
    // mistaken for none.
    const auto space = ArriRaw::colorSpaceForTarget(word);
    return space ? *space : -1;
}

} // namespace ioari
