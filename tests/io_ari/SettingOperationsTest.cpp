// The reader's eight get/set operations as a host calls them: which names it answers, what it
// gives back, and that every other name reaches the base class of the same kind.
#include <cmath>
#include <thread>

#include "PluginFixture.h"
#include "KelFB/StreamingFrameBufferIO.h"

namespace ioari::test {
namespace {

using Reader = Plugin::Reader;

// Each call returns a separate reader, so a value set in one test cannot show up in another.
Reader newReader() { return Plugin::instance().create(); }

TEST(SettingOperations, ANewReaderHasTheUnsetValues)
{
    // Nothing is set before these reads, so they pin the initial values. The initial proxyFactor,
    // -1, lies outside the 0 to 3 that the setter stores, which lets it mean that no value was
    // given.
    const auto reader = newReader();
    EXPECT_EQ(reader->getIntAttribute("sharpness"), -999);
    EXPECT_EQ(reader->getIntAttribute("proxyFactor"), -1);
    EXPECT_EQ(reader->getIntAttribute("iso"), 0);
    EXPECT_EQ(reader->getIntAttribute("enableColorimetricMode"), 0);
    EXPECT_EQ(reader->getDoubleAttribute("anamorphFactor"), 0.0);
    EXPECT_EQ(reader->about(), "ARRI RAW (Kelmar)");
    // ASSERT rather than EXPECT, because the lines below index element 0 and must not run on an
    // empty list.
    ASSERT_EQ(reader->fileTypes().size(), 1u);
    EXPECT_EQ(reader->fileTypes()[0].extension, "ari");
    EXPECT_EQ(reader->fileTypes()[0].description, "ARRI Raw");
    EXPECT_EQ(reader->fileTypes()[0].capabilities, 4u);
    EXPECT_EQ(reader->identifier(), "IOari");
}

TEST(SettingOperations, ProxyFactorIsClampedAndColorimetricModeIsAFlag)
{
    const auto reader = newReader();
    // Each pair is the value written and the value read back. 7 comes back as 3 and -5 as 0, while
    // 0, 2 and 3 pass unchanged. The two INT32 limits check that the clamp holds at the ends of
    // the type.
    const std::pair<int, int> proxy[] = {{7, 3}, {-5, 0}, {2, 2}, {3, 3}, {0, 0}, {INT32_MIN, 0}, {INT32_MAX, 3}};
    for (const auto& [written, stored] : proxy) {
        reader->setIntAttribute("proxyFactor", written);
        EXPECT_EQ(reader->getIntAttribute("proxyFactor"), stored) << written;
    }
    // Any value other than 0 is stored as 1, negative ones included, so -1 and 5 both read back as
    // 1.
    const std::pair<int, int> colorimetric[] = {{-1, 1}, {0, 0}, {5, 1}, {1, 1}};
    for (const auto& [written, stored] : colorimetric) {
        reader->setIntAttribute("enableColorimetricMode", written);
        EXPECT_EQ(reader->getIntAttribute("enableColorimetricMode"), stored) << written;
    }
    // Sharpness, ISO and the anamorphic factor take any value; the decoder set-up filters them.
    reader->setIntAttribute("sharpness", -3);
    reader->setIntAttribute("iso", -200);
    reader->setDoubleAttribute("anamorphFactor", 17.5);
    EXPECT_EQ(reader->getIntAttribute("sharpness"), -3);
    EXPECT_EQ(reader->getIntAttribute("iso"), -200);
    EXPECT_EQ(reader->getDoubleAttribute("anamorphFactor"), 17.5);
}

// "threads" reads the count the decoder gets and takes a host's own budget (0 is every hardware
// thread to the decoder, a negative count the automatic share again).
TEST(SettingOperations, ThreadsReadsTheDecodersCountAndTakesAHostsBudget)
{
    const auto reader = newReader();
    const int automatic = (3 * static_cast<int>(std::thread::hardware_concurrency()) + 2) / 4;  // three quarters
    EXPECT_EQ(reader->getIntAttribute("threads"), automatic);
    const std::pair<int, int> threads[] = {{4, 4}, {0, 0}, {1, 1}, {-1, automatic}, {INT32_MIN, automatic}, {64, 64}};
    for (const auto& [written, stored] : threads) {
        reader->setIntAttribute("threads", written);
        EXPECT_EQ(reader->getIntAttribute("threads"), stored) << written;
    }
}

TEST(SettingOperations, DeprecatedNamesWarnOnEveryUseAndAreWriteOnly)
{
    const auto reader = newReader();
    // The capture has to start before the first setter call, because the expected list counts
    // every line these calls write to stderr.
    CapturedFd err(2);
    reader->setIntAttribute("downsamplingCrispness", 2);
    reader->setIntAttribute("downsamplingCrispness", 4);
    reader->setDoubleAttribute("downsamplingSqueeze", 1.3);
    // The same name is written twice and must warn twice, so a warning shown just once per reader
    // or per process would fail here.
    const std::vector<std::string> expected = {
        "DEPRECATION WARNING io_ari: Use option 'sharpness' instead of 'downsamplingCrispness'.",
        "DEPRECATION WARNING io_ari: Use option 'sharpness' instead of 'downsamplingCrispness'.",
        "DEPRECATION WARNING io_ari: Use option 'anamorphFactor' instead of 'downsamplingSqueeze'.",
    };
    EXPECT_EQ(err.lines(), expected);
    // Both old writes land in the sharpness field and the later one stays: 2, then 4.
    EXPECT_EQ(reader->getIntAttribute("sharpness"), 4);
    // Exact equality with 1.3 holds because this path keeps the value a double throughout. The
    // start-up option goes through float and gives a slightly different number.
    EXPECT_EQ(reader->getDoubleAttribute("anamorphFactor"), 1.3);
    // Not getter names: the base answers, and it never saw these names.
    EXPECT_EQ(reader->getIntAttribute("downsamplingCrispness"), 0);
    EXPECT_EQ(reader->getDoubleAttribute("downsamplingSqueeze"), 0.0);
}

TEST(SettingOperations, NamesTheReaderDoesNotAnswerReachTheBaseOfTheirKind)
{
    // One reader takes all the writes, so a name that strays into one of its own fields shows up
    // in the second group of checks.
    const auto reader = newReader();
    CapturedFd err(2);
    // Case and kind both matter: each of these is stored by a base class, not by the reader.
    reader->setIntAttribute("ISO", 800);
    reader->setIntAttribute("Sharpness", 9);
    reader->setDoubleAttribute("downsamplingFactor", 2.0);
    reader->setStringAttribute("sharpness", "12");
    reader->setBoolAttribute("enableColorimetricMode", true);
    reader->setDoubleAttribute("sharpness", 3.0);
    reader->setIntAttribute("anamorphFactor", 2);
    EXPECT_EQ(reader->getIntAttribute("ISO"), 800);
    EXPECT_EQ(reader->getIntAttribute("Sharpness"), 9);
    EXPECT_EQ(reader->getDoubleAttribute("downsamplingFactor"), 2.0);
    EXPECT_EQ(reader->getStringAttribute("sharpness"), "12");
    EXPECT_TRUE(reader->getBoolAttribute("enableColorimetricMode"));
    EXPECT_EQ(reader->getDoubleAttribute("sharpness"), 3.0);
    EXPECT_EQ(reader->getIntAttribute("anamorphFactor"), 2);
    // ...and none of them touched the reader's own fields.
    EXPECT_EQ(reader->getIntAttribute("iso"), 0);
    EXPECT_EQ(reader->getIntAttribute("sharpness"), -999);
    EXPECT_EQ(reader->getIntAttribute("enableColorimetricMode"), 0);
    EXPECT_EQ(reader->getDoubleAttribute("anamorphFactor"), 0.0);
    // Falling through to the base is silent: the capture covers all the calls above, and none may
    // print.
    EXPECT_EQ(err.text(), "");
}

TEST(SettingOperations, IntNamesOfTheStreamingBaseStillWork)
{
    const auto reader = newReader();
    reader->setIntAttribute("ioMaxAsync", 8);
    EXPECT_EQ(reader->getIntAttribute("ioMaxAsync"), 8);
    // The value is read by name and again through the typed accessor, which shows that the name
    // reaches the streaming base's real setting and not a generic store of named values. The
    // reference cast throws if the reader does not derive from that base.
    EXPECT_EQ(dynamic_cast<KelFB::StreamingFrameBufferIO&>(*reader).ioMaxAsync(), 8);
}

TEST(SettingOperations, TheConstDoubleSetterWorksThroughTheHostInterface)
{
    const auto reader = newReader();
    // Through a const reference the call compiles only while the double setter is const in the
    // host interface, and the read below shows that the write still takes effect.
    const KelFB::FrameBufferIO& host = *reader;
    host.setDoubleAttribute("anamorphFactor", 2.0);
    EXPECT_EQ(host.getDoubleAttribute("anamorphFactor"), 2.0);
    // NaN is stored like any other double. It never equals itself, so the check uses isnan instead
    // of EXPECT_EQ.
    host.setDoubleAttribute("anamorphFactor", std::nan(""));
    EXPECT_TRUE(std::isnan(host.getDoubleAttribute("anamorphFactor")));
}

} // namespace
} // namespace ioari::test
