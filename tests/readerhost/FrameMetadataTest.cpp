// The rules by which both hosts read the reader's attributes, on frames that carry the
// attributes as the reader makes them (a rate as a float of thousandths, texts in NUL-padded
// fields).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "KelFB/FrameBuffer.h"
#include "readerhost/FrameMetadata.h"

namespace {

using readerhost::FrameRate;

struct RateCase {
    double fps;
    int numerator, denominator;  // 0/0: no rate
};

// The header's rate in thousandths, made a float by the reader exactly as here.
std::optional<FrameRate> rateOfStored(double fps)
{
    KelFB::FrameBuffer fb;
    fb.newAttribute<float>("ARRI-Camera/ProjectFps", static_cast<float>(fps));
    return readerhost::projectFrameRate(fb);
}

TEST(FrameMetadataFrameRate, NtscRatesAreTheThousandthNearestThemAndNoOther)
{
    const RateCase cases[] = {
        {23.976, 24000, 1001}, {29.97, 30000, 1001},  {47.952, 48000, 1001}, {59.94, 60000, 1001},
        {119.88, 120000, 1001},
        // One thousandth either side is a rate of its own.
        {23.975, 959, 40},     {23.977, 23977, 1000}, {29.969, 29969, 1000}, {29.971, 29971, 1000},
        {59.939, 59939, 1000}, {59.941, 59941, 1000}, {119.879, 119879, 1000},
        // n*1000/1001 outside the conventional rates stays in thousandths.
        {24.975, 999, 40},
        // Whole and other rates in lowest terms.
        {24, 24, 1}, {25, 25, 1}, {30, 30, 1}, {25.5, 51, 2}, {0.001, 1, 1000}, {10000, 10000, 1},
        // No rate.
        {0, 0, 0}, {-24, 0, 0}, {10000.001, 0, 0}, {std::numeric_limits<double>::quiet_NaN(), 0, 0},
        {std::numeric_limits<double>::infinity(), 0, 0},
    };
    for (const auto& c : cases) {
        const auto rate = rateOfStored(c.fps);
        if (c.denominator == 0) {
            EXPECT_FALSE(rate) << c.fps;
            continue;
        }
        ASSERT_TRUE(rate) << c.fps;
        EXPECT_EQ(rate->numerator, c.numerator) << c.fps;
        EXPECT_EQ(rate->denominator, c.denominator) << c.fps;
    }
}

TEST(FrameMetadataFrameRate, AnIntAttributeCountsAndATextDoesNot)
{
    KelFB::FrameBuffer fb;
    fb.newAttribute<int>("ARRI-Camera/ProjectFps", 50);
    ASSERT_TRUE(readerhost::projectFrameRate(fb));
    EXPECT_EQ(readerhost::projectFrameRate(fb)->numerator, 50);
    fb.newAttribute<std::string>("ARRI-Camera/ProjectFps", "24");
    EXPECT_FALSE(readerhost::projectFrameRate(fb));
}

TEST(FrameMetadataTimeCode, ReadOnlyWithinTheClockAndAsTheSmpteWord)
{
    struct Case {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {"01:02:03:04", true}, {"23:59:59:59", true}, {"10:00:00;12", true},  // drop-frame separator
        {"24:00:00:00", false}, {"00:60:00:00", false}, {"00:00:60:00", false}, {"00:00:00:60", false},
        {"01:02:03.04", false}, {"01:02:03", false}, {"", false}, {"165:165:165:165", false},
    };
    for (const auto& c : cases) EXPECT_EQ(readerhost::parseTimeCode(c.text).has_value(), c.valid) << c.text;

    const auto tc = readerhost::parseTimeCode("12:34:56:07");
    ASSERT_TRUE(tc);
    EXPECT_EQ(tc->text(), "12:34:56:07");
    EXPECT_EQ(readerhost::smpteTimeWord(*tc), 0x12345607u);
}

TEST(FrameMetadataCaptureDate, ExifShapeOrNothing)
{
    EXPECT_EQ(readerhost::exifDateTime("2024-03-17 13:45:07.12"), "2024:03:17 13:45:07");
    EXPECT_EQ(readerhost::exifDateTime("2024-03-17 13:45:07"), "2024:03:17 13:45:07");
    for (const char* bad : {"2024-3-17 13:45:07", "2024/03/17 13:45:07", "2024-03-17T13:45:07", "2024-03-17 13:45", "",
                            "1651-65-165 165:165:165.165"})
        EXPECT_FALSE(readerhost::exifDateTime(bad)) << bad;
}

TEST(FrameMetadataFieldText, EndsAtTheFirstNulAndAnEmptyFieldIsAbsent)
{
    KelFB::FrameBuffer fb;
    fb.newAttribute<std::string>("ARRI-Lens/LensModel", std::string("Prime 35\0\0\0", 11));
    fb.newAttribute<std::string>("ARRI-Clip/Notes", std::string("take\0old note", 13));
    fb.newAttribute<std::string>("ARRI-Clip/ReelName", std::string("\0A001", 5));
    EXPECT_EQ(readerhost::fieldText(fb, "ARRI-Lens/LensModel"), "Prime 35");
    EXPECT_EQ(readerhost::fieldText(fb, "ARRI-Clip/Notes"), "take");
    EXPECT_FALSE(readerhost::fieldText(fb, "ARRI-Clip/ReelName"));
    EXPECT_FALSE(readerhost::fieldText(fb, "ARRI-Clip/Absent"));
}

TEST(FrameMetadataCameraModel, TheTypeStandsInForAnUnsetModel)
{
    KelFB::FrameBuffer fb;
    EXPECT_FALSE(readerhost::cameraModel(fb));
    fb.newAttribute<std::string>("ARRI-Camera/CameraModel", std::string(8, '\0'));
    fb.newAttribute<std::string>("ARRI-Camera/CameraType", std::string("ALEXA65\0", 8));
    EXPECT_EQ(readerhost::cameraModel(fb), "ALEXA65");
    fb.newAttribute<std::string>("ARRI-Camera/CameraModel", "ALEXA 65");
    EXPECT_EQ(readerhost::cameraModel(fb), "ALEXA 65");
}

// Values a header can hold that no file writer may be given: not positive, not finite, too large.
TEST(FrameMetadataExposure, OnlyUsableValuesAreRead)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        float value;
        bool usable;
    };
    for (const Case c : {Case{0.02f, true}, Case{0.0f, false}, Case{-1.0f, false}, Case{nan, false}, Case{inf, false}}) {
        KelFB::FrameBuffer fb;
        fb.newAttribute<float>("ARRI-Camera/ExposureTime", c.value);
        fb.newAttribute<float>("ARRI-Content/ExposureIndex", c.value * 40000);
        fb.newAttribute<float>("ARRI-Camera/CameraSerialNumber", c.value * 1e6f);
        EXPECT_EQ(readerhost::exposureSeconds(fb).has_value(), c.usable) << c.value;
        EXPECT_EQ(readerhost::exposureIndex(fb).has_value(), c.usable) << c.value;
        // A serial of 0 or below is still a number; only what cannot be a number is dropped.
        EXPECT_EQ(readerhost::bodySerialNumber(fb).has_value(), std::isfinite(c.value)) << c.value;
    }
    KelFB::FrameBuffer fb;
    fb.newAttribute<float>("ARRI-Content/ExposureIndex", 3e9f);
    fb.newAttribute<float>("ARRI-Camera/CameraSerialNumber", 1e20f);
    EXPECT_FALSE(readerhost::exposureIndex(fb));
    EXPECT_FALSE(readerhost::bodySerialNumber(fb));
    fb.newAttribute<int>("ARRI-Content/ExposureIndex", 800);
    fb.newAttribute<int>("ARRI-Camera/CameraSerialNumber", 12345);
    EXPECT_EQ(readerhost::exposureIndex(fb), 800);
    EXPECT_EQ(readerhost::bodySerialNumber(fb), "12345");
}

} // namespace
