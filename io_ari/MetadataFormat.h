#pragma once
// How header values become attribute texts: pure functions of the stored values, independent of
// the process locale.
#include <cstddef>
#include <cstdint>
#include <string>

namespace ioari {

// All `size` bytes, zero bytes included, with 0x7F replaced by '?'.
std::string byteFieldText(const void* bytes, std::size_t size);
// 16 bytes in stored order as 8-4-4-4-12 lower-case hex digits.
std::string uuidText(const std::uint8_t bytes[16]);
// (b >> 4) * 10 + (b & 15); nibbles above 9 count with their value.
int bcdValue(std::uint8_t byte);
// "hh:mm:ss:ff" from a packed BCD word, most significant byte first.
std::string timecodeText(std::uint32_t word);
// "CCYY-MM-DD hh:mm:ss.ss" from the packed BCD date and time words.
std::string dateTimeText(std::uint32_t date, std::uint32_t time);
// "hh:mm UTC hh:mm DST" from two groups of four signed digits (minute units first).
std::string timeZoneText(const std::int8_t utc[4], const std::int8_t dst[4]);

// The default floating format of a C++ stream: six significant digits, fixed or scientific,
// trailing zeros removed.
std::string numberText(double value);
std::string tripleText(const float values[3]);
std::string hemisphereText(std::uint32_t value, bool positive, char positiveLetter, char negativeLetter);
std::string scaledTripleText(const std::uint32_t values[3], double divisor, const char* suffix);

std::string yesNoText(std::uint32_t word);
std::string dataTypeText(std::uint32_t word);
std::string dataSpaceText(std::uint32_t word);
// Empty for a value that is not 1, 2 or 3 (the caller then adds no attribute).
std::string flipText(std::uint32_t word);
std::string focusUnitText(std::uint32_t word);
std::string lookModeText(std::uint32_t word);
std::string stereoRoleText(std::uint32_t word);
std::string stereoChannelText(std::uint32_t word);
std::string cameraFlagsText(std::uint8_t firstByte);
// The decoder colour space a header target colour space stands for; -1 for none.
int targetColorSpaceNumber(std::uint32_t word);

} // namespace ioari
