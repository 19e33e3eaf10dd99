/*
 * Describes a frame by the settings its decoder has in force. readDecoderAttrs reads those
 * settings back once, and the colour space found there picks both the transfer function and the
 * primaries, while the ISO drives the LogC curve attributes. A requested setting that was refused
 * therefore shows up as the value used in its place.
 */
#include "DecoderAttributes.h"

#include <string>

#include "ArriRaw/ArriRawDecoderSettings.h"
#include "ArriRaw/ArriRawUtils.h"
#include "ArriRaw/Enums.h"
#include "KelFB/ColorSpace.h"
#include "KelMath/Chromaticities.h"

namespace ioari {
namespace {

using KelFB::ColorSpace;
using Chromaticities = KelMath::Chromaticities<float>;

// Only the encoding curve is chosen here: LogC_CameraNative and LogC_WideGamut share one although
// their primaries are tagged differently. A colour space not listed gets None() and no failure.
const std::string& transferFunction(int colorSpace)
{
    switch (colorSpace) {
    case ArriRaw::Video_ITU709: case ArriRaw::Video_P3: case ArriRaw::Video_Monochrome: return ColorSpace::Rec709();
    case ArriRaw::LogC_CameraNative: case ArriRaw::LogC_WideGamut: case ArriRaw::LogC_Monochrome:
        return ColorSpace::ArriLogC();
    case ArriRaw::LogC_Film: return ColorSpace::ArriLogCFilm();
    case ArriRaw::SceneLinear_Aces: case ArriRaw::SceneLinear_WideGamut: case ArriRaw::SceneLinear_CameraNative:
        return ColorSpace::Linear();
    case ArriRaw::Video_ITU2020: return ColorSpace::Rec2020();
    default: return ColorSpace::None();
    }
}

// ALEXA Wide Gamut to CIE XYZ, D65 white.
constexpr float wideGamutToXYZ[16] = {
    0.5983964f,  0.271261f,   0.0769095f,  0.0f,
    0.2908683f,  0.8233573f,  -0.1157822f, 0.0f,
    0.01444217f, 0.02917472f, 1.024923f,   0.0f,
    0.0f,        0.0f,        0.0f,        1.0f,
};

// Names the primaries and, where they are known, gives their numbers. The Chromaticities arguments
// are x,y pairs for red, green, blue and white; Video_ITU709 and Video_P3 differ in white as well
// as in red and green.
void tagPrimaries(KelFB::FrameBuffer& fb, int colorSpace, bool colorimetricMode)
{
    switch (colorSpace) {
    case ArriRaw::Video_ITU709:
        fb.setPrimaryColorSpace(ColorSpace::Rec709());
        fb.setPrimaries(Chromaticities(0.64f, 0.33f, 0.3f, 0.6f, 0.15f, 0.06f, 0.3127f, 0.329f));
        break;
    case ArriRaw::LogC_CameraNative:  // camera native: no primaries to name
        break;
    case ArriRaw::Video_P3:  // DCI-P3 with the DCI white
        fb.setPrimaryColorSpace(ColorSpace::P3());
        fb.setPrimaries(Chromaticities(0.68f, 0.32f, 0.265f, 0.69f, 0.15f, 0.06f, 0.314f, 0.351f));
        break;
    case ArriRaw::SceneLinear_Aces:
        fb.setPrimaryColorSpace(ColorSpace::ACES());
        fb.setPrimaries(Chromaticities(0.7347f, 0.2653f, 0.0f, 1.0f, 0.0001f, -0.077f, 0.32168f, 0.33767f));
        break;
    case ArriRaw::LogC_Film: case ArriRaw::LogC_WideGamut: case ArriRaw::SceneLinear_WideGamut:
        // Wide gamut is described in one of two ways: as chromaticities under the
        // ArriSceneReferred name, or as an RGB to XYZ matrix under ArriWideGamut.
        if (colorimetricMode) {
            fb.setPrimaryColorSpace(ColorSpace::ArriSceneReferred());
            fb.setPrimaries(Chromaticities(0.684f, 0.313f, 0.221f, 0.848f, 0.0861f, -0.102f, 0.3127f, 0.329f));
        } else {
            fb.setPrimaryColorSpace(ColorSpace::ArriWideGamut());
            fb.setRGBToXYZMatrix(wideGamutToXYZ);
        }
        break;
    case ArriRaw::Video_ITU2020:
        fb.setPrimaryColorSpace(ColorSpace::Rec2020());
        fb.setPrimaries(Chromaticities(0.708f, 0.292f, 0.17f, 0.797f, 0.131f, 0.046f, 0.3127f, 0.329f));
        break;
    default:
        // Reached by the monochrome spaces and SceneLinear_CameraNative, among others; a name is
        // set but no chromaticities.
        fb.setPrimaryColorSpace("Unknown");
    }
}

// The curve depends on the exposure index, so the parameters are computed for the one in force.
// The caller adds them whatever the colour space is, so their presence does not mean that the
// frame is LogC encoded.
void addLogCAttributes(KelFB::FrameBuffer& fb, int exposureIndex)
{
    KelFB::LogCTransformParams p;
    KelFB::getLogCCurveParams(p, nullptr, static_cast<float>(exposureIndex));
    fb.newAttribute<float>(ColorSpace::LogCCutPoint(), p.cutPoint);
    fb.newAttribute<float>(ColorSpace::LogCLinearCutPoint(), p.linearCutPoint);
    fb.newAttribute<float>(ColorSpace::LogCLinearOffset(), p.linearOffset);
    fb.newAttribute<float>(ColorSpace::LogCLinearSlope(), p.linearSlope);
    fb.newAttribute<float>(ColorSpace::LogCBlackOffset(), p.blackOffset);
    fb.newAttribute<float>(ColorSpace::LogCGraySignal(), p.graySignal);
    fb.newAttribute<float>(ColorSpace::LogCEncodingGain(), p.encodingGain);
    fb.newAttribute<float>(ColorSpace::LogCEncodingOffset(), p.encodingOffset);
    fb.newAttribute<float>(ColorSpace::LogCBlackSignal(), p.blackSignal);
}

} // namespace

void readDecoderAttrs(KelFB::FrameBuffer& fb, const ArriRaw::ArriRawDecoder& decoder, bool colorimetricMode,
                      float pixelAspectRatio)
{
    // Not set up (the fast path) leaves the decoder's defaults, which is what it would render:
    // the refusal is the expected answer there, not a failure.
    ArriRaw::ArriRawDecoderSettings inForce;
    static_cast<void>(decoder.getSetup(inForce));

    const int colorSpace = inForce.getColorSpace();
    fb.setTransferFunction(transferFunction(colorSpace));
    tagPrimaries(fb, colorSpace, colorimetricMode);
    addLogCAttributes(fb, inForce.getISO());

    using ArriRaw::ArriRawUtils;
    fb.newAttribute<int>("ARRI-Decoder/Sharpness", inForce.getSharpness());
    fb.newAttribute<std::string>("ARRI-Decoder/DownscaleMode", ArriRawUtils::getDownscaleModeAsText(inForce.getDownscaleMode()));
    fb.newAttribute<int>("ARRI-Decoder/ISO", inForce.getISO());
    fb.newAttribute<int>("ARRI-Decoder/NumCPUs", decoder.getNumCpus());
    fb.newAttribute<std::string>("ARRI-Decoder/DebayerMode",
                                 ArriRawUtils::getDeBayeringModeAsText(inForce.getDeBayeringMode()));
    fb.newAttribute<std::string>("ARRI-Decoder/ColorSpace", ArriRawUtils::getColorSpaceAsText(inForce.getColorSpace()));
    // Cannot be read back from the settings: with a reader factor of 0.0, setUpDecoder moves the
    // file's squeeze into this ratio and sets the decoder's own to 1.0. A file factor of 2.0 thus
    // gives a ratio of 2.0 here and 1.0 in the settings.
    fb.setPixelAspectRatio(pixelAspectRatio);
}

} // namespace ioari
