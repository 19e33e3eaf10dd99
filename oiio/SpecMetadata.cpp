/*
 * Turns the attributes of a probed or decoded frame into the ImageSpec handed to OpenImageIO.
 * frameFields chooses the sample type, then adds the standard names, the colour tags and last the
 * reader's own attributes. Setting a name again replaces its value, so a later step wins over an
 * earlier one. The sample type and the colour tags rest on the same table lookup, which keeps the
 * two in agreement.
 */
#include "SpecMetadata.h"

#include <cstdint>

#include "KelMath/Mat44.h"
#include "readerhost/ColorTags.h"
#include "readerhost/FrameMetadata.h"
#include "readerhost/StandardMetadata.h"

namespace arioiio {
namespace {

// The attribute's dynamic type selects the conversion; a type not handled below is left out
// without an error.
void addReaderAttribute(OIIO::ImageSpec& imageSpec, const KelFB::FBAttribute& attribute)
{
    const std::string name = prefixedName(attribute.name());
    if (const auto* text = dynamic_cast<const KelFB::StringAttribute*>(&attribute)) {
        // An empty field is one the camera did not fill (and file writers drop empty texts anyway).
        const std::string value = readerhost::fieldText(text->value());
        if (!value.empty()) imageSpec.attribute(name, value);
    } else if (const auto* integer = dynamic_cast<const KelFB::IntAttribute*>(&attribute)) {
        imageSpec.attribute(name, integer->value());
    } else if (const auto* real = dynamic_cast<const KelFB::FloatAttribute*>(&attribute)) {
        imageSpec.attribute(name, real->value());
    } else if (const auto* wide = dynamic_cast<const KelFB::UInt64Attribute*>(&attribute)) {
        // As text: EXR and most other formats have no 64-bit integer attribute.
        imageSpec.attribute(name, std::to_string(wide->value()));
    } else if (const auto* matrix = dynamic_cast<const KelFB::MatrixAttribute*>(&attribute)) {
        imageSpec.attribute(name, OIIO::TypeMatrix44, matrix->value().m.data());
    }
}

// Empty when the table does not know the frame's decoder space. EI 800 stands in when the frame
// carries no ISO.
std::optional<readerhost::ColorTags> colorTagsOf(const KelFB::FrameBuffer& frame)
{
    const auto* ei = frame.attribute<int>("ARRI-Decoder/ISO");
    return readerhost::colorTags(readerhost::decoderColorSpace(frame), ei ? ei->value() : 800);
}

void addColorTagging(OIIO::ImageSpec& imageSpec, const KelFB::FrameBuffer& frame)
{
    if (!frame.transferFunction().empty()) imageSpec.attribute("ARRI:TransferFunction", frame.transferFunction());
    if (!frame.primaryColorSpace().empty()) imageSpec.attribute("ARRI:PrimaryColorSpace", frame.primaryColorSpace());
    if (const auto& matrix = frame.rgbToXYZMatrix()) imageSpec.attribute("ARRI:RGBToXYZ", OIIO::TypeMatrix44, matrix->data());

    // The table's tags where the frame names its decoder space; a frame without one keeps its
    // own primaries.
    const auto tags = colorTagsOf(frame);
    // Tags without primaries do not fall back to the frame's own: LogC_Film has a table entry but
    // no chromaticities, so none are written.
    const auto xy = tags ? tags->chromaticities : readerhost::taggedChromaticities(frame);
    // Eight floats: x and y for red, green, blue and white.
    if (xy) imageSpec.attribute("chromaticities", OIIO::TypeDesc(OIIO::TypeDesc::FLOAT, 8), xy->data());
    if (tags) imageSpec.attribute("oiio:ColorSpace", tags->name);
}

} // namespace

// Half-float output is never scaled here, nor are spaces such as SceneLinear_Aces, which the table
// does not mark as clip-scaled.
bool scaledToScene(KelFB::FrameBuffer::DataType type, const KelFB::FrameBuffer& attributes)
{
    const auto tags = colorTagsOf(attributes);
    return type == KelFB::FrameBuffer::USHORT && tags && tags->clipScaled;
}

std::string prefixedName(const std::string& readerName)
{
    constexpr std::string_view arri = "ARRI";
    // Cuts five characters, the four letters and the separator. A name with neither separator
    // after ARRI keeps its full text behind the prefix.
    if (readerName.starts_with("ARRI-")) return "ARRI:" + readerName.substr(arri.size() + 1);
    if (readerName.starts_with("ARRI/")) return "ARRI:" + readerName.substr(arri.size() + 1);
    return "ARRI:" + readerName;
}

int exifOrientation(KelFB::FrameBuffer::Orientation orientation)
{
    switch (orientation) {
    case KelFB::FrameBuffer::TOPRIGHT: return 2;     // mirrored left to right
    case KelFB::FrameBuffer::BOTTOMRIGHT: return 3;  // turned half round
    case KelFB::FrameBuffer::NATURAL: return 4;      // row 0 at the bottom: mirrored top to bottom
    // Other codes are reported as upright.
    default: return 1;
    }
}

OIIO::ImageSpec frameFields(int width, int height, KelFB::FrameBuffer::DataType type, float pixelAspect,
                          KelFB::FrameBuffer::Orientation orientation, const KelFB::FrameBuffer& attributes)
{
    // 16-bit integers of a clip-scaled space are announced as half, so whoever delivers the pixels
    // must convert them to match.
    const OIIO::TypeDesc format =
        type == KelFB::FrameBuffer::HALF || scaledToScene(type, attributes) ? OIIO::TypeHalf : OIIO::TypeUInt16;
    OIIO::ImageSpec imageSpec(width, height, 3, format);
    imageSpec.attribute("PixelAspectRatio", pixelAspect);
    imageSpec.attribute("Orientation", exifOrientation(orientation));
    readerhost::addStandardMetadata(imageSpec, attributes);
    addColorTagging(imageSpec, attributes);
    // The pixel aspect is already set under its standard name, so a second copy under "ARRI:" is
    // avoided.
    for (const auto& attribute : attributes.attributes())
        if (attribute->name() != "PixelAspectRatio") addReaderAttribute(imageSpec, *attribute);
    return imageSpec;
}

} // namespace arioiio
