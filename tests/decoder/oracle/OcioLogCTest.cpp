// Whole decodes of a colour chart in LogC_WideGamut and in SceneLinear_Aces must describe the same
// scene: OpenColorIO's built-in ALEXA transform, an independent implementation, takes the first to
// the second. (The curve and matrix alone are checked against it in the renderer's tests.)
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <OpenColorIO/OpenColorIO.h>
#include <gtest/gtest.h>

#include "ArriRaw/ArriRaw.h"
#include "writer/ArriFileWriter.h"

namespace OCIO = OCIO_NAMESPACE;

namespace {

OCIO::ConstCPUProcessorRcPtr logCToAces()
{
    auto builtin = OCIO::BuiltinTransform::Create();
    builtin->setStyle("ARRI_ALEXA-LOGC-EI800-AWG_to_ACES2065-1");
    return OCIO::Config::CreateRaw()->getProcessor(builtin)->getDefaultCPUProcessor();
}

void expectClose(const float* ours, const float* theirs, float relative, float absolute, const char* what)
{
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(ours[c], theirs[c], std::max(absolute, relative * std::fabs(theirs[c])))
            << what << " channel " << c;
}

template <class T>
std::vector<std::vector<T>> decodeChart(const std::vector<std::uint8_t>& file, ArriRaw::ColorSpace space, int& w,
                                        int& h)
{
    ArriRaw::ArriRawImageDecoder decoder;
    ArriRaw::RawImageMetadata metadata;
    ArriRaw::ArriRawDecoderSettings settings;
    EXPECT_FALSE(decoder.read(metadata, file.data(), file.size()));
    EXPECT_FALSE(settings.setFromFileHeader(metadata));
    EXPECT_FALSE(settings.setColorSpace(space));
    EXPECT_FALSE(settings.setDeBayeringMode(ArriRaw::ADA_1_HW));
    EXPECT_FALSE(decoder.setup(settings));
    EXPECT_FALSE(decoder.getFinalDimensions(static_cast<int>(metadata.arriFileHeader().Image.Width),
                                             static_cast<int>(metadata.arriFileHeader().Image.Height), w, h));
    std::vector<std::vector<T>> planes(3, std::vector<T>(std::size_t(w) * h));
    ArriRaw::RgbImageDataTpl<T> image;
    EXPECT_FALSE(image.map(planes[0].data(), planes[1].data(), planes[2].data(), sizeof(T) * w, w, h, 0));
    const ArriRaw::ErrorValue status = decoder.read(image, file.data(), file.size());
    EXPECT_FALSE(status) << status.message();
    return planes;
}

TEST(OcioLogC, LogCWideGamutDecodeDescribesTheSameSceneAsTheAcesDecode)
{
    ArriRaw::ArriFileFields fileFields;
    fileFields.width = 384;
    fileFields.height = 256;
    const std::vector<std::uint8_t> file = ArriRaw::makeArriFile(fileFields, ArriRaw::Scene::ColorChart);

    int w = 0, h = 0;
    const auto logc = decodeChart<std::uint16_t>(file, ArriRaw::LogC_WideGamut, w, h);
    const auto aces = decodeChart<half>(file, ArriRaw::SceneLinear_Aces, w, h);
    ASSERT_EQ(w, 384);
    ASSERT_EQ(h, 256);

    const auto ocio = logCToAces();
    int compared = 0;
    for (int patch = 0; patch < ArriRaw::colorChartColumns * ArriRaw::colorChartRows; ++patch) {
        const ArriRaw::ChartRect r = ArriRaw::colorChartRect(patch, w, h);
        const std::size_t at = std::size_t((r.y0 + r.y1) / 2) * w + (r.x0 + r.x1) / 2;
        // A 16-bit LogC container clips what lies below code 0 (deep saturated colours whose
        // wide-gamut value is negative); the ACES output keeps it, so such patches cannot agree.
        if (logc[0][at] == 0 || logc[1][at] == 0 || logc[2][at] == 0) continue;
        ++compared;
        float theirs[3], ours[3];
        for (int c = 0; c < 3; ++c) {
            theirs[c] = logc[c][at] / 65535.0f;
            ours[c] = static_cast<float>(aces[c][at]);
        }
        ocio->applyRGB(theirs);
        // 16-bit LogC codes and half floats each carry about 1e-3 of relative error.
        expectClose(ours, theirs, 4e-3f, 2e-4f, ("patch " + std::to_string(patch)).c_str());
    }
    EXPECT_GE(compared, 20);
}

} // namespace
