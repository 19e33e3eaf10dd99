// Writer and decoder together: a flat colour written for a camera, data type, data space, white
// balance and active area comes back, in camera-native scene-linear output, as the value the
// written codes stand for. Catches a colour-filter phase, black, gain or packing that the two
// sides disagree on. Needs the real renderer.
#include <gtest/gtest.h>

#include <cmath>

#include "CoreTestSupport.h"

namespace {

using namespace ArriRaw;

struct RoundTrip {
    const char* name;
    int dataType, dataSpace;
    const char* camera;
    std::array<float, 3> gains;
    std::optional<ArriRawMeta::SensorArea> area;
};

void PrintTo(const RoundTrip& c, std::ostream* os) { *os << c.name; }

class RoundTripWriterAndDecoder : public testing::TestWithParam<RoundTrip> {};

TEST_P(RoundTripWriterAndDecoder, AgreeOnAFlatColor) {
    const RoundTrip& c = GetParam();
    const std::array<float, 3> scene = {0.9f, 1.44f, 0.6f};
    ArriFileFields fileFields = coretest::smallFields(40, 24);
    fileFields.dataType = c.dataType;
    fileFields.dataSpace = c.dataSpace;
    fileFields.cameraType = c.camera;
    fileFields.whiteBalanceFactors = c.gains;
    fileFields.activeArea = c.area;
    LinearRgbImage image{40, 24, {}};
    for (int i = 0; i < 40 * 24; ++i) image.rgb.insert(image.rgb.end(), scene.begin(), scene.end());
    const auto file = makeArriFile(fileFields, mosaicFromLinearRgb(fileFields, image));

    RawImageMetadata metadata;
    ASSERT_EQ(coretest::readError(file, metadata), "");
    ArriRawDecoderSettings settings;
    ASSERT_FALSE(settings.setFromFileHeader(metadata).isError());
    ASSERT_FALSE(settings.setColorSpace(SceneLinear_CameraNative).isError());
    ASSERT_FALSE(settings.setDeBayeringMode(ADA_1_HW).isError());
    ArriRawImageDecoder decoder;
    ASSERT_FALSE(decoder.setup(settings).isError());
    int w = 0, h = 0;
    ASSERT_FALSE(decoder.getFinalDimensions(40, 24, w, h).isError());
    std::vector<std::uint16_t> planes(std::size_t(w) * h * 3);
    RgbImageDataTpl<unsigned short> out;
    ASSERT_FALSE(out.map(planes.data(), planes.data() + w * h, planes.data() + 2 * w * h, std::size_t(w) * 2, w, h, 0).isError());
    const ErrorValue e = decoder.read(out, file.data(), file.size());
    ASSERT_FALSE(e.isError()) << e.message();

    // Output: (code - black) * gain / (full - black), with the codes the writer produced.
    const double full = c.dataType == 4 ? 65535 : 4095, black = c.dataType == 4 ? 256 : 16;
    const double perScene = full * 4 / (0.18 * 800);
    for (int ch = 0; ch < 3; ++ch) {
        const double code = c.dataSpace == 1 ? black + scene[ch] * perScene / c.gains[ch]
                                             : std::round(black + scene[ch] * perScene / c.gains[ch]);
        const double expected = (code - black) * c.gains[ch] / (full - black) * 65535;
        const double got = planes[std::size_t(ch) * w * h + std::size_t(h / 2) * w + w / 2];
        // 12-bit LogC codes are coarser than linear ones at these levels: a few tenths of a percent.
        EXPECT_NEAR(got, expected, expected * (c.dataSpace == 1 ? 0.01 : 0.002) + 1) << "channel " << ch;
    }
}

const RoundTrip roundTrips[] = {
    {"alexa_12bit_packed", 1, 0, "ALEXA", {1, 1, 1}, std::nullopt},
    {"alexa_gains", 1, 0, "ALEXA", {2.0f, 1.0f, 1.5f}, std::nullopt},
    {"alexa65_gains", 1, 0, "ALEXA65", {2.0f, 1.0f, 1.5f}, std::nullopt},
    {"alexalf_odd_area", 1, 0, "ALEXALF", {2.0f, 1.0f, 1.5f}, ArriRawMeta::SensorArea{3, 1, 30, 20}},
    {"alexa_odd_area", 2, 0, "ALEXA", {1.25f, 1.0f, 2.0f}, ArriRawMeta::SensorArea{1, 3, 36, 18}},
    {"alexa_16bit", 4, 0, "ALEXA", {2.0f, 1.0f, 1.5f}, std::nullopt},
    {"alexa_logc", 1, 1, "ALEXA", {2.0f, 1.0f, 1.5f}, std::nullopt},
    {"alexa_logc_16bit_words", 2, 1, "ALEXA", {1, 1, 1}, std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Files, RoundTripWriterAndDecoder, testing::ValuesIn(roundTrips),
                         [](const auto& param) { return std::string(param.param.name); });

} // namespace
