// LogC3 at EI 800 and AWG -> AP0 against OpenColorIO's built-in ARRI transform, an independent
// implementation of the same published curve and matrix.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <OpenColorIO/OpenColorIO.h>

#include "render/ColorTransforms.h"
#include "render/LogC3.h"

namespace OCIO = OCIO_NAMESPACE;
using namespace ArriRaw::render;

namespace {

// Forward turns LogC codes in AWG into linear AP0, inverse goes back. The raw config is enough
// because the built-in style brings its own curve and matrix.
OCIO::ConstCPUProcessorRcPtr arriToAces(OCIO::TransformDirection direction) {
    auto transform = OCIO::BuiltinTransform::Create();
    transform->setStyle("ARRI_ALEXA-LOGC-EI800-AWG_to_ACES2065-1");
    transform->setDirection(direction);
    return OCIO::Config::CreateRaw()->getProcessor(transform)->getDefaultCPUProcessor();
}

} // namespace

TEST(OcioOracle, LogCDecodeAndAwgToAp0MatchOpenColorIO) {
    const auto forward = arriToAces(OCIO::TRANSFORM_DIR_FORWARD);
    const LogC3Curve curve(800);
    // Codes below about 0.15 (5.367655 * 0.010591 + 0.092809) fall on the curve's linear segment,
    // so r = 0.05 and 0.1125 and g = 0.1 test that part; 0.05 even decodes to a negative exposure,
    // about -0.008.
    for (float r = 0.05f; r <= 1.0f; r += 0.0625f)
        for (float g : {0.1f, 0.391f, 0.7f})
            for (float b : {0.2f, 0.5f, 0.95f}) {
                float rgb[3] = {r, g, b};
                forward->applyRGB(rgb);
                const double x[3] = {curve.scene.decode(r), curve.scene.decode(g), curve.scene.decode(b)};
                for (int c = 0; c < 3; ++c) {
                    // The matrix is stored row by row, so output channel c takes the three entries
                    // from c * 3 on.
                    const double want =
                        awgToAp0[c * 3] * x[0] + awgToAp0[c * 3 + 1] * x[1] + awgToAp0[c * 3 + 2] * x[2];
                    EXPECT_NEAR(rgb[c], want, 2e-4 * std::max(1.0, std::fabs(want)))
                        << r << " " << g << " " << b << " channel " << c;
                }
            }
}

TEST(OcioOracle, RenderersLogCEncoderMatchesOpenColorIOInverse) {
    const auto inverse = arriToAces(OCIO::TRANSFORM_DIR_INVERSE);
    const LogC3Encoder encoder{LogC3Curve(800)};
    // The first steps must be added, since 0 times 1.3 would stay 0 for ever.
    for (float x = 0.0f; x < 50.0f; x = x < 0.01f ? x + 0.001f : x * 1.3f) {
        // Neutral scene exposure x in AWG is neutral in AP0 too (the matrix keeps white).
        float rgb[3] = {x, x, x};
        inverse->applyRGB(rgb);
        // One channel is enough, as a grey input gives three equal codes.
        EXPECT_NEAR(encoder.encode(x), rgb[1], 5e-5) << x;
    }
}
