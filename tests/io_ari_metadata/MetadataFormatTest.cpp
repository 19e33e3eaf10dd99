/*
 * Pins down the exact texts the formatting functions return for raw header values. Whole strings
 * are compared, so padding, separators and trailing blanks count. The inputs are packed words,
 * digit arrays, scaled integers and enumeration numbers, including digits above nine, negative
 * digits, embedded nulls and unknown values. The tests share no fixture, but the locale test
 * changes state of the whole process and has to put it back before it ends.
 */
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <locale>
#include <string>

#include <gtest/gtest.h>

#include "MetadataFormat.h"

using namespace ioari;

TEST(MetadataFormat, WorkedExamples)
{
    EXPECT_EQ(timecodeText(0x01020304), "01:02:03:04");
    EXPECT_EQ(timecodeText(0), "00:00:00:00");
    EXPECT_EQ(dateTimeText(0x20120315, 0x13453012), "2012-03-15 13:45:30.12");
    // Digits are stored lowest first: minute ones, minute tens, hour ones, hour tens. A 1 at index
    // 2 is therefore one hour, 01:00.
    const std::int8_t utc[4] = {0, 0, 1, 0}, dst[4] = {0, 0, 0, 0};
    EXPECT_EQ(timeZoneText(utc, dst), "01:00 UTC 00:00 DST");
    const float ones[3] = {1.0f, 1.0f, 1.0f};
    EXPECT_EQ(tripleText(ones), "1 1 1");
    // 481234567 stands for 48.1234567 degrees; six significant digits leave 48.1235. The flag
    // picks the first or the second letter.
    EXPECT_EQ(hemisphereText(481234567, true, 'N', 'S'), "48.1235 deg N");
    EXPECT_EQ(hemisphereText(481234567, false, 'E', 'W'), "48.1235 deg W");
    const std::uint32_t position[3] = {1500, 0, 12345};
    EXPECT_EQ(scaledTripleText(position, 1000.0, " (meters)"), "1.5 0 12.345 (meters)");
    std::uint8_t uuid[16];
    for (int i = 0; i < 16; ++i) uuid[i] = static_cast<std::uint8_t>(i * 0x11);
    EXPECT_EQ(uuidText(uuid), "00112233-4455-6677-8899-aabbccddeeff");
}

TEST(MetadataFormat, NumbersLikeADefaultStream)
{
    // Six significant digits, with an exponent once the number needs more: 123456 stays as it is,
    // 1234567 becomes 1.23457e+06. On the small side 0.0001 is still written out and 0.00001 is
    // not.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {1.0, "1"},           {0.5, "0.5"},        {1.23456789, "1.23457"}, {4294967.295, "4.29497e+06"},
        {0.0001, "0.0001"},   {0.00001, "1e-05"},  {123456.0, "123456"},    {1234567.0, "1.23457e+06"},
        {-2.5, "-2.5"},       {0.0, "0"},          {100.0, "100"},          {1e100, "1e+100"},
        {std::numeric_limits<double>::infinity(), "inf"},
    };
    for (const auto& c : cases) EXPECT_EQ(numberText(c.value), c.text) << c.value;
    EXPECT_EQ(numberText(std::nan("")), "nan");
}

TEST(MetadataFormat, NumbersIgnoreTheProcessLocale)
{
    // A German or French locale writes "1,5" with printf and streams; the attribute texts must not.
    const std::locale savedGlobal;
    // Copied into a string because later setlocale calls may overwrite the buffer the returned
    // pointer refers to.
    const std::string savedC = std::setlocale(LC_ALL, nullptr);
    int tried = 0;
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8"}) {
        if (!std::setlocale(LC_ALL, name)) continue;  // not installed on this machine
        ++tried;
        // std::locale may not know a name that setlocale accepted. The C locale stays switched in
        // that case, so the checks below still mean something.
        try {
            std::locale::global(std::locale(name));
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(numberText(1.5), "1.5") << name;
        const std::uint32_t position[3] = {1500, 1234567, 12345};
        EXPECT_EQ(scaledTripleText(position, 1000.0, ""), "1.5 1234.57 12.345") << name;
        EXPECT_EQ(timecodeText(0x10203040), "10:20:30:40") << name;
    }
    // Restored before the skip, and reached after failed checks too, since EXPECT does not leave
    // the function.
    std::setlocale(LC_ALL, savedC.c_str());
    std::locale::global(savedGlobal);
    if (tried == 0) GTEST_SKIP() << "no German or French locale installed (scripts/install-deps.sh makes them)";
}

TEST(MetadataFormat, BcdNibblesAboveNineCountWithTheirValue)
{
    // High nibble times ten plus low nibble, without a range check: 10 * 10 + 11 = 111, and 0xFF
    // gives 165.
    EXPECT_EQ(bcdValue(0xAB), 111);
    EXPECT_EQ(bcdValue(0x1A), 20);
    EXPECT_EQ(timecodeText(0x1A000000), "20:00:00:00");
    EXPECT_EQ(dateTimeText(0xFFFFFFFF, 0x0000001A), "165165-165-165 00:00:00.20");
}

TEST(MetadataFormat, NegativeTimeZoneDigitsKeepTheirSign)
{
    const std::int8_t utc[4] = {0, 3, -5, 0};  // -5 hours, 30 minutes
    const std::int8_t dst[4] = {0, 0, -1, 0};
    EXPECT_EQ(timeZoneText(utc, dst), "-5:30 UTC -1:00 DST");
}

TEST(MetadataFormat, ByteFieldsKeepEveryByte)
{
    // Only 0x7f is replaced, by a question mark. The nulls and the x behind them stay, so the text
    // keeps the full 32 bytes.
    const char field[32] = {'A', 'B', '\x7f', '\xe9', 0, 0, 'x'};
    const std::string text = byteFieldText(field, sizeof field);
    ASSERT_EQ(text.size(), 32u);
    EXPECT_EQ(text.substr(0, 4), std::string("AB?\xe9"));
    EXPECT_EQ(text[4], '\0');
    EXPECT_EQ(text[6], 'x');
    EXPECT_EQ(text.find('\x7f'), std::string::npos);
}

TEST(MetadataFormat, EnumeratedTexts)
{
    EXPECT_EQ(cameraFlagsText(0), "");
    EXPECT_EQ(cameraFlagsText(1), "MirrorShutterRunning ");
    EXPECT_EQ(cameraFlagsText(2), "VariFrame ");
    // Bits without a name add nothing, and each named flag brings its own trailing blank.
    EXPECT_EQ(cameraFlagsText(0xFF), "MirrorShutterRunning VariFrame ");
    EXPECT_EQ(focusUnitText(0), "Foot");
    // Unknown numbers do not all end alike: here 7 reads as Meter and stereo channel 9 as Single,
    // while flip 4, data type 3 and look mode 7 give an empty text.
    EXPECT_EQ(focusUnitText(7), "Meter");
    EXPECT_EQ(flipText(0), "");
    EXPECT_EQ(flipText(3), "Both");
    EXPECT_EQ(flipText(4), "");
    EXPECT_EQ(dataTypeText(3), "");
    EXPECT_EQ(dataTypeText(2), "12 in 16 Bit RAW");
    EXPECT_EQ(dataSpaceText(1), "LogC");
    EXPECT_EQ(lookModeText(7), "");
    EXPECT_EQ(lookModeText(3), "ARRI_LOOK_CDL_LOGC");
    EXPECT_EQ(stereoRoleText(0), "Independent");
    EXPECT_EQ(stereoChannelText(3), "Multi");
    EXPECT_EQ(stereoChannelText(9), "Single");
    EXPECT_EQ(yesNoText(5), "YES");
    EXPECT_EQ(targetColorSpaceNumber(1), 2);
    EXPECT_EQ(targetColorSpaceNumber(3), 4);
    EXPECT_EQ(targetColorSpaceNumber(4), -1);
}
