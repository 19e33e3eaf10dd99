#include "formats/XmpPacket.h"

#include <stdexcept>

namespace ari {
namespace {

// The namespaces a packet may use. xmpDM and exifEX are the published ones; oiio and smpte
// carry OpenImageIO's own attribute names, which its reader keys on the prefix alone.
struct Namespace {
    const char* prefix;
    const char* uri;
};
constexpr Namespace namespaces[] = {
    {"oiio", "http://www.openimageio.org/xmp/oiio/1.0/"},
    {"smpte", "http://www.openimageio.org/xmp/smpte/1.0/"},
    {"xmpDM", "http://ns.adobe.com/xmp/1.0/DynamicMedia/"},
    {"exifEX", "http://cipa.jp/exif/1.0/"},
};

std::string escaped(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

const Namespace& namespaceOf(const std::string& name)
{
    for (const Namespace& space : namespaces)
        if (name.starts_with(std::string(space.prefix) + ":")) return space;
    throw std::logic_error("XMP property without a known prefix: " + name);
}

} // namespace

std::string xmpPacket(const std::vector<XmpProperty>& properties)
{
    if (properties.empty()) return {};
    std::string declarations, values;
    for (const Namespace& space : namespaces) {
        bool used = false;
        for (const auto& property : properties) used = used || &namespaceOf(property.name) == &space;
        if (used) declarations += std::string("\n    xmlns:") + space.prefix + "=\"" + space.uri + "\"";
    }
    for (const auto& property : properties) values += "\n    " + property.name + "=\"" + escaped(property.value) + "\"";
    // OpenImageIO's reader looks for a Description with a closing tag, even when it is empty.
    return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
           "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
           "<rdf:Description rdf:about=\"\"" +
           declarations + values +
           ">\n"
           "</rdf:Description>\n"
           "</rdf:RDF>\n"
           "</x:xmpmeta>\n"
           "<?xpacket end=\"w\"?>";
}

} // namespace ari
