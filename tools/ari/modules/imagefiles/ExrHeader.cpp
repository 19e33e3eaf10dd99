/*
 * Turns a frame's metadata and the file options into an OpenEXR header. The compression text is
 * parsed first, then the frame's own attributes are copied by type, and then colour, time and
 * camera values are added under standard names. Values the frame lacks are left out rather than
 * written as defaults. The ACES container takes a shorter path: it skips the copied attributes and
 * returns before the camera strings.
 */
#include "ExrHeader.h"

#include <OpenEXR/ImfChromaticitiesAttribute.h>
#include <OpenEXR/ImfFloatAttribute.h>
#include <OpenEXR/ImfIntAttribute.h>
#include <OpenEXR/ImfMatrixAttribute.h>
#include <OpenEXR/ImfRationalAttribute.h>
#include <OpenEXR/ImfStandardAttributes.h>
#include <OpenEXR/ImfStringAttribute.h>
#include <OpenEXR/ImfTimeCodeAttribute.h>

#include <cstdint>
#include <map>
#include <stdexcept>

#include "KelFB/FrameBuffer.h"
#include "KelMath/Mat44.h"
#include "readerhost/ColorTags.h"
#include "readerhost/FrameMetadata.h"

namespace ari {
namespace {

// Maps a compression name without its level to OpenEXR's constant. makeExrHeader passes the name
// that parseCompression returned, so a name added there needs an entry here, or the lookup throws.
Imf::Compression compressionNamed(const std::string& name)
{
    // Built once, on the first call; an empty name means ZIP, and "aces" means no compression.
    static const std::map<std::string, Imf::Compression> byName = {
        {"", Imf::ZIP_COMPRESSION},      {"zip", Imf::ZIP_COMPRESSION},     {"none", Imf::NO_COMPRESSION},
        {"aces", Imf::NO_COMPRESSION},   {"rle", Imf::RLE_COMPRESSION},     {"zips", Imf::ZIPS_COMPRESSION},
        {"piz", Imf::PIZ_COMPRESSION},   {"pxr24", Imf::PXR24_COMPRESSION}, {"b44", Imf::B44_COMPRESSION},
        {"b44a", Imf::B44A_COMPRESSION}, {"dwaa", Imf::DWAA_COMPRESSION},   {"dwab", Imf::DWAB_COMPRESSION},
    };
    const auto it = byName.find(name);
    if (it == byName.end()) throw std::runtime_error("unknown EXR compression '" + name + "'");
    return it->second;
}

void addString(Imf::Header& header, const char* name, const std::optional<std::string>& value)
{
    // A missing value adds no attribute, while a present but empty one is still written.
    if (value) header.insert(name, Imf::StringAttribute(*value));
}

// Every attribute of the frame under its own name; texts without their NUL padding.
void addFrameAttributes(Imf::Header& header, const KelFB::FrameBuffer& fb)
{
    for (const auto& attribute : fb.attributes()) {
        const std::string& name = attribute->name();
        // OpenEXR throws on an attribute with an empty name, so one such entry would lose the
        // whole header.
        if (name.empty() || name == "PixelAspectRatio") continue;  // the standard attribute carries it
        // The stored type is found by trying each cast in turn. An attribute of a type not listed
        // below is left out without an error.
        const KelFB::FBAttribute& a = *attribute;
        if (const auto* text = dynamic_cast<const KelFB::TypedFBAttribute<std::string>*>(&a))
            header.insert(name, Imf::StringAttribute(readerhost::fieldText(text->value())));
        else if (const auto* integer = dynamic_cast<const KelFB::TypedFBAttribute<int>*>(&a))
            header.insert(name, Imf::IntAttribute(integer->value()));
        else if (const auto* real = dynamic_cast<const KelFB::TypedFBAttribute<float>*>(&a))
            header.insert(name, Imf::FloatAttribute(real->value()));
        else if (const auto* big = dynamic_cast<const KelFB::TypedFBAttribute<std::uint64_t>*>(&a))
            header.insert(name, Imf::StringAttribute(std::to_string(big->value())));  // EXR has no 64-bit integer
        else if (const auto* matrix = dynamic_cast<const KelFB::TypedFBAttribute<KelMath::Mat44<float>>*>(&a)) {
            // The sixteen values go over in stored order and M44f fills row by row, so m[4]
            // becomes the first value of the second row.
            const auto& m = matrix->value().m;
            header.insert(name, Imf::M44fAttribute(Imath::M44f(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], m[9],
                                                                m[10], m[11], m[12], m[13], m[14], m[15])));
        }
    }
}

} // namespace

// Builds the header in an order that matters: the ACES check, the compression, the frame's
// attributes, then the standard ones. It throws for an unknown compression as well as for a frame
// in the wrong space.
Imf::Header makeExrHeader(const KelFB::FrameBuffer& fb, int width, int height, const FileOptions& options)
{
    // Taken from the option text itself, as it steers the attributes below as well as the
    // compression.
    const bool acesContainer = options.compression == "aces";
    if (acesContainer && readerhost::decoderColorSpace(fb) != "SceneLinear_Aces")
        throw std::runtime_error("the ACES container needs --set colorspace=SceneLinear_Aces (the frame is " +
                                 readerhost::decoderColorSpace(fb) + ")");
    // A ratio of zero or less counts as unset and becomes square pixels.
    Imf::Header header(width, height, fb.pixelAspectRatio() > 0 ? fb.pixelAspectRatio() : 1.0f);
    const auto compression = parseCompression(FileFormat::Exr, options.compression);
    if (!compression) throw std::runtime_error("unknown EXR compression '" + options.compression + "'");
    header.compression() = compressionNamed(compression->name);
    // Without a level in the option, the header keeps OpenEXR's default.
    if (compression->level) header.dwaCompressionLevel() = *compression->level;

    // Frame attributes first, so that the standard ones below win a clash of names.
    if (!acesContainer) addFrameAttributes(header, fb);

    // The table's tags where the frame names its decoder space; a frame without one keeps its
    // own primaries. Chromaticities stay beside the ID: older readers know only them.
    const auto* ei = fb.attribute<int>("ARRI-Decoder/ISO");
    // The lookup needs an exposure index as well as the space; 800 stands in when the frame has
    // none.
    const auto tags = readerhost::colorTags(readerhost::decoderColorSpace(fb), ei ? ei->value() : 800);
    // The frame's own primaries are used only when the table has no entry. An entry without
    // chromaticities writes none and does not fall back on the frame's.
    const auto xy = tags ? tags->chromaticities : readerhost::taggedChromaticities(fb);
    if (xy) {
        // The eight values are x, y pairs in the order red, green, blue, white.
        Imf::addChromaticities(header, Imf::Chromaticities({(*xy)[0], (*xy)[1]}, {(*xy)[2], (*xy)[3]},
                                                           {(*xy)[4], (*xy)[5]}, {(*xy)[6], (*xy)[7]}));
        // The last pair again, the white point, so that the neutral and the chromaticities agree.
        Imf::addAdoptedNeutral(header, Imath::V2f((*xy)[6], (*xy)[7]));
    }
    // OpenEXR 3.1 has no colorInteropID of its own: the same name as a string attribute.
    if (tags && !tags->interopId.empty() && !acesContainer)
        header.insert("colorInteropID", Imf::StringAttribute(tags->interopId));
    if (acesContainer) header.insert("acesImageContainerFlag", Imf::IntAttribute(1));
    if (const auto tc = readerhost::masterTimeCode(fb)) Imf::addTimeCode(header, Imf::TimeCode(tc->hours, tc->minutes, tc->seconds, tc->frames));
    if (const auto fps = readerhost::projectFrameRate(fb)) Imf::addFramesPerSecond(header, Imf::Rational(fps->numerator, fps->denominator));
    if (const auto date = readerhost::captureDate(fb)) Imf::addCapDate(header, *date);
    if (const auto offset = readerhost::utcOffsetSeconds(fb)) Imf::addUtcOffset(header, *offset);
    // An exposure time of zero or less is left out like a missing one; the exposure index below is
    // treated the same way.
    if (const auto seconds = readerhost::numberAttribute(fb, "ARRI-Camera/ExposureTime"); seconds && *seconds > 0)
        Imf::addExpTime(header, static_cast<float>(*seconds));
    if (const auto f = readerhost::apertureFNumber(fb)) Imf::addAperture(header, *f);
    if (const auto iso = readerhost::numberAttribute(fb, "ARRI-Content/ExposureIndex"); iso && *iso > 0)
        Imf::addIsoSpeed(header, static_cast<float>(*iso));
    if (const auto metres = readerhost::focusMetres(fb)) Imf::addFocus(header, *metres);
    if (const auto owner = readerhost::fieldText(fb, "ARRI-Clip/Company")) Imf::addOwner(header, *owner);
    if (const auto comments = readerhost::takeComments(fb)) Imf::addComments(header, *comments);
    // The strict container holds only the attributes it names; the camera's ones are not among them.
    if (acesContainer) return header;
    // Names of OpenEXR 3.2's camera attributes, written as strings so that 3.1 can write them.
    header.insert("cameraMake", Imf::StringAttribute("ARRI"));
    addString(header, "cameraModel", readerhost::fieldText(fb, "ARRI-Camera/CameraModel"));
    // The number is cast to an integer before it becomes text, so 1234.0 is written as "1234"
    // without decimals.
    if (const auto serial = readerhost::numberAttribute(fb, "ARRI-Camera/CameraSerialNumber"))
        header.insert("cameraSerialNumber", Imf::StringAttribute(std::to_string(static_cast<long long>(*serial))));
    addString(header, "lensModel", readerhost::fieldText(fb, "ARRI-Lens/LensModel"));
    addString(header, "reelName", readerhost::fieldText(fb, "ARRI-Clip/ReelName"));
    return header;
}

} // namespace ari
