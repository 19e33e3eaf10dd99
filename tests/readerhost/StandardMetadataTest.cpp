// The OpenImageIO names both hosts give the reader's attributes: set where the frame has the
// value, absent where it does not.
#include <gtest/gtest.h>

#include <OpenImageIO/imageio.h>

#include <string>

#include "KelFB/FrameBuffer.h"
#include "readerhost/StandardMetadata.h"

namespace {

TEST(StandardMetadata, EachValueUnderItsNameInItsUnits)
{
    KelFB::FrameBuffer fb;
    // The explicit length of 10 keeps the two NULs after the eight characters; a plain literal
    // would end before them and leave the padding untested.
    fb.newAttribute<std::string>("ARRI-Camera/CameraModel", std::string("ALEXA 35\0\0", 10));
    fb.newAttribute<std::string>("ARRI-Camera/SysImageCreationTime", "2024-03-17 13:45:07.00");
    fb.newAttribute<float>("ARRI-Camera/ExposureTime", 0.02f);
    // The f-number is stored in thousandths: 2800 must come out as 2.8 under FNumber.
    fb.newAttribute<float>("ARRI-Lens/Aperture", 2800.0f);
    fb.newAttribute<int>("ARRI-Content/ExposureIndex", 1600);
    // Stored as an int here but expected below as a float attribute.
    fb.newAttribute<int>("ARRI-Lens/FocalLengthMM", 35);
    fb.newAttribute<std::string>("ARRI-Lens/LensModel", "Signature Prime 35");
    fb.newAttribute<int>("ARRI-Camera/CameraSerialNumber", 23456);
    fb.newAttribute<std::string>("ARRI-Camera/Master", "01:02:03:04");
    // As a float this is only near 29.97; rounded to 29970 thousandths it is the NTSC rate,
    // expected below as 30000/1001.
    fb.newAttribute<float>("ARRI-Camera/ProjectFps", 29.97f);
    OIIO::ImageSpec imageSpec;
    readerhost::addStandardMetadata(imageSpec, fb);

    // No attribute of the frame supplies this; the make is written even for a frame without usable
    // values.
    EXPECT_EQ(imageSpec.get_string_attribute("Make"), "ARRI");
    EXPECT_EQ(imageSpec.get_string_attribute("Model"), "ALEXA 35");
    EXPECT_EQ(imageSpec.get_string_attribute("DateTime"), "2024:03:17 13:45:07");
    EXPECT_FLOAT_EQ(imageSpec.get_float_attribute("ExposureTime"), 0.02f);
    EXPECT_FLOAT_EQ(imageSpec.get_float_attribute("FNumber"), 2.8f);
    EXPECT_EQ(imageSpec.get_int_attribute("Exif:ISOSpeedRatings"), 1600);
    EXPECT_FLOAT_EQ(imageSpec.get_float_attribute("Exif:FocalLength"), 35.0f);
    EXPECT_EQ(imageSpec.get_string_attribute("Exif:LensModel"), "Signature Prime 35");
    EXPECT_EQ(imageSpec.get_string_attribute("Exif:BodySerialNumber"), "23456");
    // The lookup asks for the type as well as the name, so the cast below reads data known to be a
    // time code.
    const OIIO::ParamValue* tc = imageSpec.find_attribute("smpte:TimeCode", OIIO::TypeTimeCode);
    ASSERT_TRUE(tc);
    // The first of the time code's two words holds two decimal digits per byte, hours highest:
    // 01:02:03:04 reads as 0x01020304.
    EXPECT_EQ(static_cast<const unsigned*>(tc->data())[0], 0x01020304u);
    const OIIO::ParamValue* fps = imageSpec.find_attribute("FramesPerSecond", OIIO::TypeRational);
    ASSERT_TRUE(fps);
    // A rational is two ints, numerator first.
    EXPECT_EQ(static_cast<const int*>(fps->data())[0], 30000);
    EXPECT_EQ(static_cast<const int*>(fps->data())[1], 1001);
}

TEST(StandardMetadata, UnsetAndUnusableFieldsGiveNoName)
{
    // These fields are present but unusable; model, lens model, serial number and frame rate are
    // left out altogether, so both ways of lacking a value are covered.
    KelFB::FrameBuffer fb;
    fb.newAttribute<float>("ARRI-Camera/ExposureTime", 0.0f);
    fb.newAttribute<float>("ARRI-Lens/Aperture", -1.0f);
    fb.newAttribute<int>("ARRI-Content/ExposureIndex", 0);
    fb.newAttribute<int>("ARRI-Lens/FocalLengthMM", 0);
    fb.newAttribute<std::string>("ARRI-Camera/Master", "99:99:99:99");
    fb.newAttribute<std::string>("ARRI-Camera/SysImageCreationTime", "not a date");
    OIIO::ImageSpec imageSpec;
    readerhost::addStandardMetadata(imageSpec, fb);
    EXPECT_EQ(imageSpec.get_string_attribute("Make"), "ARRI");
    // Looked up with find_attribute because the typed getters return a default for a missing name,
    // which would look the same as a stored 0 or empty text.
    for (const char* name : {"Model", "DateTime", "ExposureTime", "FNumber", "Exif:ISOSpeedRatings", "Exif:FocalLength",
                             "Exif:LensModel", "Exif:BodySerialNumber", "smpte:TimeCode", "FramesPerSecond"})
        EXPECT_FALSE(imageSpec.find_attribute(name)) << name;
}

} // namespace
