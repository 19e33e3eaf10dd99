// The reader's settings record, which the host interface does not show: the numbers its named
// setters store and its thread count. Tested in process on the reader linked from io_ari_core;
// what a host sees of the same settings is tested through the dlopened plug-in elsewhere.
#include <boost/thread/thread.hpp>

#include <gtest/gtest.h>

#include "IOari.h"

namespace ioari::test {
namespace {

KelFB::IOari newReader() { return KelFB::IOari(KelFB::StreamingFrameBufferIO::IOType(0), 61440, 16); }

TEST(ReaderRecord, AutomaticThreadsAreThreeQuartersOfTheHardwareRounded)
{
    const std::pair<unsigned, int> cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 3}, {6, 5}, {8, 6}, {16, 12}, {64, 48}};
    for (const auto& [hardware, threads] : cases) EXPECT_EQ(KelFB::IOari::automaticThreads(hardware), threads) << hardware;
}

TEST(ReaderRecord, SetThreadsStoresEverythingButMinusOneAsGiven)
{
    auto reader = newReader();
    const int automatic = KelFB::IOari::automaticThreads(boost::thread::hardware_concurrency());
    EXPECT_EQ(reader.threads(), automatic);  // the constructor asks for the automatic count
    for (const int n : {0, -2, 7}) {
        reader.setThreads(n);
        EXPECT_EQ(reader.threads(), n);
    }
    reader.setThreads(-1);
    EXPECT_EQ(reader.threads(), automatic);
}

TEST(ReaderRecord, DebayerNamesStoreTheDecoderNumberAndFastKeepsIt)
{
    struct Case {
        const char* name;
        int debayerMode;
        int sdkDebayerMode;
    };
    // ADA_3_SW and ADA_3_HW are crossed between the reader's list and the decoder's numbers.
    const Case cases[] = {{"CAMERA", 0, 0}, {"AMC_1", 1, 1}, {"ADA_3_SW", 2, 3}, {"ADA_3", 2, 3},
                          {"ADA_3_HW", 3, 2}, {"ADA_HW", 3, 2}, {"ADA_5_HW", 4, 4}, {"ADA_5_SW", 5, 5}};
    for (const auto& c : cases) {
        auto reader = newReader();
        reader.setStringAttribute("debayer", c.name);
        EXPECT_EQ(reader.settings().debayerMode, c.debayerMode) << c.name;
        EXPECT_EQ(reader.settings().sdkDebayerMode, c.sdkDebayerMode) << c.name;
        reader.setStringAttribute("debayer", "fast");
        EXPECT_EQ(reader.settings().debayerMode, 6) << c.name;
        EXPECT_EQ(reader.settings().sdkDebayerMode, c.sdkDebayerMode) << "fast after " << c.name;
    }
}

TEST(ReaderRecord, DownscaleAndColorSpaceNamesStoreTheirNumbers)
{
    auto reader = newReader();
    const std::pair<const char*, int> modes[] = {{"NATIVE_3200PX", 10}, {"NATIVE_2592PX", 9},
                                                 {"ZZFOUR_K_DCI_1_78_FROM_3414PX", 82}, {"FOUR_K_2_39_FROM_2578PX", 90}};
    for (const auto& [name, number] : modes) {
        reader.setStringAttribute("downScaleMode", name);
        EXPECT_EQ(reader.settings().downScaleMode, number) << name;
    }
    reader.setStringAttribute("colorspace", "Video_DCI_D65");
    EXPECT_EQ(reader.settings().colorSpace, 12);
}

} // namespace
} // namespace ioari::test
