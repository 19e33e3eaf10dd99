#pragma once
// The names the framework uses for transfer functions, primaries and LogC curve attributes, and
// the ALEXA LogC3 curve for any exposure index.
#include <string>

#include "KelExc/Export.h"

namespace KelFB {

class FrameBuffer;

// LogC3 curve constants for one exposure index.
struct LogCTransformParams {
    float blackSignal = 0;     // Sb: the sensor signal of black
    float encodingOffset = 0;  // O
    float encodingGain = 0;    // G
    float graySignal = 0;      // Sg: the sensor signal of 18% grey
    float blackOffset = 0;     // n0
    float linearSlope = 0;     // Ls
    float linearOffset = 0;    // Lo
    float linearCutPoint = 0;  // scene-exposure value below which the curve is linear
    float cutPoint = 0;        // C, in normalised sensor units
    float exposureIndex = 0;   // the EI these were computed for
};

class KEL_API ColorSpace {
public:
    static const std::string& ACES();
    static const std::string& ArriLogC();
    static const std::string& ArriLogCFilm();
    static const std::string& ArriSceneReferred();
    static const std::string& ArriWideGamut();
    static const std::string& Linear();
    static const std::string& None();
    static const std::string& P3();
    static const std::string& Rec2020();
    static const std::string& Rec709();

    static const std::string& LogCCutPoint();
    static const std::string& LogCLinearCutPoint();
    static const std::string& LogCLinearOffset();
    static const std::string& LogCLinearSlope();
    static const std::string& LogCBlackOffset();
    static const std::string& LogCGraySignal();
    static const std::string& LogCEncodingGain();
    static const std::string& LogCEncodingOffset();
    static const std::string& LogCBlackSignal();
};

// Fills `params` for the exposure index `ei` (values <= 0 or not finite are taken as 800). When
// `fb` is given, the nine values are also added to it as float attributes.
KEL_API void getLogCCurveParams(LogCTransformParams& params, FrameBuffer* fb, float ei);

} // namespace KelFB
