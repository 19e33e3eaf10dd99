// The ALEXA LogC3 curve constants for an exposure index.
#include <cmath>

#include "KelFB/ColorSpace.h"
#include "KelFB/FrameBuffer.h"

namespace KelFB {

void getLogCCurveParams(LogCTransformParams& params, FrameBuffer* fb, float ei)
{
    const double exposureIndex = (std::isfinite(ei) && ei > 0.0f) ? double(ei) : 800.0;

    // Constants of the curve at EI 400, where it is defined.
    const double blackSignal = 16.0 / 4095.0;
    const double graySignal400 = 0.01;
    const double encodingGain400 = (500.0 / 1023.0) * 0.525;
    const double encodingOffset400 = 400.0 / 1023.0;
    const double cutPoint = 1.0 / 9.0;
    const double linearSlope = 1.0 / (cutPoint * std::log(10.0));
    const double linearOffset = std::log10(cutPoint) - linearSlope * cutPoint;

    // Other exposure indices rescale grey and gain, then move the offset so that black stays at
    // code 95/1023; three rounds of the fixed point are what the curve is defined with.
    const double g = exposureIndex / 400.0;
    const double graySignal = graySignal400 / g;
    const double encodingGain = encodingGain400 * (1.0 + std::log2(g) * (0.89 - 1.0) / 3.0);
    double encodingOffset = encodingOffset400;
    double blackOffset = 0.0;
    for (int i = 0; i < 3; ++i) {
        blackOffset = ((95.0 / 1023.0 - encodingOffset) / encodingGain - linearOffset) / linearSlope;
        encodingOffset = encodingOffset400 - encodingGain * std::log10(1.0 + blackOffset);
    }
    // Scene exposure (18% grey = 0.18) below which the curve is its linear toe.
    const double linearCutPoint = 0.18 * (cutPoint - blackOffset);

    params.blackSignal = float(blackSignal);
    params.encodingOffset = float(encodingOffset);
    params.encodingGain = float(encodingGain);
    params.graySignal = float(graySignal);
    params.blackOffset = float(blackOffset);
    params.linearSlope = float(linearSlope);
    params.linearOffset = float(linearOffset);
    params.linearCutPoint = float(linearCutPoint);
    params.cutPoint = float(cutPoint);
    params.exposureIndex = float(exposureIndex);

    if (fb) {
        fb->newAttribute<float>(ColorSpace::LogCCutPoint(), params.cutPoint);
        fb->newAttribute<float>(ColorSpace::LogCLinearCutPoint(), params.linearCutPoint);
        fb->newAttribute<float>(ColorSpace::LogCLinearOffset(), params.linearOffset);
        fb->newAttribute<float>(ColorSpace::LogCLinearSlope(), params.linearSlope);
        fb->newAttribute<float>(ColorSpace::LogCBlackOffset(), params.blackOffset);
        fb->newAttribute<float>(ColorSpace::LogCGraySignal(), params.graySignal);
        fb->newAttribute<float>(ColorSpace::LogCEncodingGain(), params.encodingGain);
        fb->newAttribute<float>(ColorSpace::LogCEncodingOffset(), params.encodingOffset);
        fb->newAttribute<float>(ColorSpace::LogCBlackSignal(), params.blackSignal);
    }
}

} // namespace KelFB
