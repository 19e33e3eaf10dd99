/*
 * Applies the "ari:" entries of an open configuration to the reader in the order they are stored,
 * and throws HintError at the first one it refuses; settings made before that stay on the reader.
 * Numbers are checked for kind and range before they are set, while names are set and read back.
 * Some values show their effect only in decoded attributes, so applyHints returns them and
 * confirmHints compares them with a probe made afterwards.
 */
#include "ReaderHints.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include "HintNames.h"
#include "KelFB/FrameBuffer.h"
#include "KelFB/FrameBufferIO.h"
#include "readerhost/ColorTags.h"

namespace arioiio {
namespace {

constexpr std::string_view hintPrefix = "ari:";

// Serves the unknown-hint message only; the chain of comparisons in applyHints decides what is
// accepted, so a new hint has to be added in both places.
const std::vector<std::string>& hintNames()
{
    static const std::vector<std::string> names = {"debayer", "colorspace", "downScaleMode",  "anamorphFactor",
                                                   "sharpness", "proxyFactor", "iso", "enableColorimetricMode",
                                                   "threads"};
    return names;
}

// Puts `before` ahead of each name, so "iso" and "threads" with "ari:" give "ari:iso,
// ari:threads".
std::string joined(const std::vector<std::string>& names, const char* before = "")
{
    std::string text;
    for (const auto& name : names) text += (text.empty() ? "" : ", ") + std::string(before) + name;
    return text;
}

// get_string also formats numeric values, so a message can quote a hint of another type.
std::string hintText(const OIIO::ParamValue& hint) { return std::string(hint.get_string()); }

// `why` continues the sentence that the setting name begins, as in "ari:iso is 20, it must be from
// 50 to 12800". Being noreturn lets the value readers end in a refusal without a return statement.
[[noreturn]] void refuse(const std::string& setting, const std::string& why)
{
    throw HintError("ari:" + setting + " " + why);
}

// True only when the number uses up the whole text: "12px" stops at the p and fails, as do an
// empty text, a leading blank and a number too large for the type. `value` may have been written
// even then, so use it only on true.
bool parseWhole(std::string_view text, auto& value)
{
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// oiiotool types a hint by how its value looks ("2" int, "2.0" float, else string), so each kind
// is read from any type that holds it exactly.
int intHint(const std::string& setting, const OIIO::ParamValue& hint)
{
    const OIIO::TypeDesc type = hint.type();
    if (type == OIIO::TypeInt) return hint.get_int();
    if (type == OIIO::TypeFloat || type == OIIO::TypeDesc::DOUBLE) {
        const double value = type == OIIO::TypeFloat ? double(hint.get_float()) : *static_cast<const double*>(hint.data());
        // The range test has to precede the cast, because converting a double outside int's range
        // is undefined. 2.0 becomes 2, while 2.5, NaN and infinity fall through to the refusal.
        if (std::isfinite(value) && value == std::trunc(value) && std::abs(value) <= std::numeric_limits<int>::max())
            return static_cast<int>(value);
    }
    if (type == OIIO::TypeString) {
        int value = 0;
        // The text must be a plain integer: "2" is taken, but "2.0" held as a string is refused.
        if (parseWhole(hint.get_string(), value)) return value;
    }
    refuse(setting, "needs a whole number, got \"" + hintText(hint) + "\"");
}

// Infinity and NaN can come through here, both as floating-point values and as the texts "inf" and
// "nan", so the caller's range test must turn them away.
double doubleHint(const std::string& setting, const OIIO::ParamValue& hint)
{
    const OIIO::TypeDesc type = hint.type();
    if (type == OIIO::TypeInt) return hint.get_int();
    if (type == OIIO::TypeFloat) return hint.get_float();
    if (type == OIIO::TypeDesc::DOUBLE) return *static_cast<const double*>(hint.data());
    if (type == OIIO::TypeString) {
        double value = 0;
        if (parseWhole(hint.get_string(), value)) return value;
    }
    refuse(setting, "needs a number, got \"" + hintText(hint) + "\"");
}

// Both ends are allowed values.
int intInRange(const std::string& setting, const OIIO::ParamValue& hint, int low, int high)
{
    const int value = intHint(setting, hint);
    if (value < low || value > high)
        refuse(setting, "is " + std::to_string(value) + ", it must be from " + std::to_string(low) + " to " +
                            std::to_string(high));
    return value;
}

// The reader ignores a value name it does not know, so whether it took the name is read back:
// a name took when the setting now reads as that name, or reads differently than before. A name
// that changes nothing may be another spelling of the value already in force; to tell, the setting
// is first moved to another known name and the name is tried again.
bool readerTakes(KelFB::FrameBufferIO& reader, const std::string& setting, const std::string& value,
                 const std::vector<std::string>& knownNames)
{
    const std::string before = reader.getStringAttribute(setting);
    reader.setStringAttribute(setting, value);
    const std::string after = reader.getStringAttribute(setting);
    if (after == value || after != before) return true;
    // With A in force and B as the other name: another spelling of A brings the setting from B
    // back to A, which differs from B, so it was taken; an unknown name leaves it at B. After a
    // false result the setting may still be at B, and both callers refuse at once.
    for (const auto& other : knownNames) {
        if (other == value) continue;
        reader.setStringAttribute(setting, other);
        const std::string moved = reader.getStringAttribute(setting);
        // A name that leaves the reading unchanged gives nothing to compare against, so the next
        // one is tried.
        if (moved == before) continue;
        reader.setStringAttribute(setting, value);
        return reader.getStringAttribute(setting) != moved;
    }
    return false;
}

// Returns the reader's own spelling, not the hint's, because confirmHints compares the result
// character by character with what the decoder reports.
std::string nameHint(KelFB::FrameBufferIO& reader, const std::string& setting, const OIIO::ParamValue& hint,
                     const std::vector<std::string>& knownNames, const char* what)
{
    const std::string value = hintText(hint);
    if (!readerTakes(reader, setting, value, knownNames))
        refuse(setting, "\"" + value + "\" is not a " + what + "; the names are: " + joined(knownNames));
    return reader.getStringAttribute(setting);
}

// Lowest and highest EI the reader takes (ari:iso).
constexpr int lowestEi = 50, highestEi = 12800;
// The decoder's most threads (ari:threads).
constexpr int highestThreads = 1024;

// A name the plug-in tags (oiio:ColorSpace) stands for its decoder space, and a LogC3 name's EI
// for the EI; any other name must be one the reader takes. Returns the EI the name carries.
std::optional<int> colorSpaceHint(KelFB::FrameBufferIO& reader, const OIIO::ParamValue& hint)
{
    const std::string value = hintText(hint);
    // Tagged names are looked up first because they are translated to a decoder name, not passed
    // on: "ARRI LogC3 (EI1600)" sets LogC_WideGamut and EI 1600.
    const auto tagged = readerhost::colorSpaceTagged(value);
    if (!tagged) {
        if (!readerTakes(reader, "colorspace", value, colorSpaceNames()))
            refuse("colorspace", "\"" + value + "\" is not a colour space (LogC3 names take any EI); the names are: " +
                                     joined(colorSpaceHintNames()));
        return std::nullopt;
    }
    reader.setStringAttribute("colorspace", tagged->decoderColorSpace);
    // The lookup accepts any positive whole EI, so the reader's limits are enforced here; "ARRI
    // LogC3 (EI20)" is recognised and then refused.
    if (tagged->exposureIndex && (*tagged->exposureIndex < lowestEi || *tagged->exposureIndex > highestEi))
        refuse("colorspace", "\"" + value + "\" names EI " + std::to_string(*tagged->exposureIndex) +
                                 ", the EI must be from " + std::to_string(lowestEi) + " to " + std::to_string(highestEi));
    if (tagged->exposureIndex) reader.setIntAttribute("iso", *tagged->exposureIndex);
    return tagged->exposureIndex;
}

} // namespace

HintsToConfirm applyHints(KelFB::FrameBufferIO& reader, const OIIO::ImageSpec& config)
{
    HintsToConfirm confirm;
    // Kept apart from confirm.iso so that the two hints can be compared after the loop, whichever
    // comes first.
    std::optional<int> nameEi;
    for (const OIIO::ParamValue& hint : config.extra_attribs) {
        const std::string_view fullName = hint.name().string();
        // Entries without the prefix are skipped without error, since the configuration may hold
        // settings for others. substr shortens itself on names shorter than the prefix, which then
        // compare unequal.
        if (fullName.substr(0, hintPrefix.size()) != hintPrefix) continue;
        const std::string setting(fullName.substr(hintPrefix.size()));
        if (setting == "debayer") {
            nameHint(reader, setting, hint, debayerNames(), "debayer mode");
        } else if (setting == "colorspace") {
            nameEi = colorSpaceHint(reader, hint);
        } else if (setting == "downScaleMode") {
            confirm.downScaleMode = nameHint(reader, setting, hint, downScaleModeNames(reader), "down-scale mode");
        } else if (setting == "anamorphFactor") {
            // 0 stands for the file's own lens squeeze.
            const double factor = doubleHint(setting, hint);
            // Written as a negated acceptance so that NaN, which fails each comparison, is refused
            // too.
            if (!(factor == 0.0 || (factor >= 0.5 && factor <= 4.0)))
                refuse(setting, "is " + hintText(hint) + ", it must be from 0.5 to 4 (or 0 for the file's squeeze)");
            reader.setDoubleAttribute(setting, factor);
        } else if (setting == "sharpness") {
            confirm.sharpness = intInRange(setting, hint, 1, 100);
            reader.setIntAttribute(setting, *confirm.sharpness);
        } else if (setting == "proxyFactor") {
            reader.setIntAttribute(setting, intInRange(setting, hint, 0, 3));
        } else if (setting == "iso") {
            confirm.iso = intInRange(setting, hint, lowestEi, highestEi);
            reader.setIntAttribute(setting, *confirm.iso);
        } else if (setting == "enableColorimetricMode") {
            reader.setIntAttribute(setting, intInRange(setting, hint, 0, 1));
        } else if (setting == "threads") {
            // 0 is every hardware thread; above that the decoder's own ceiling.
            reader.setIntAttribute(setting, intInRange(setting, hint, 0, highestThreads));
        } else {
            throw HintError("ari:" + setting + " is not a hint of this reader; the hints are: " +
                            joined(hintNames(), "ari:"));
        }
    }
    // An EI in the colour-space name and one in ari:iso must agree: EI1600 with an iso of 800 is
    // refused, with 1600 it passes.
    if (nameEi && confirm.iso && *nameEi != *confirm.iso)
        refuse("colorspace", "names EI " + std::to_string(*nameEi) + " but ari:iso is " + std::to_string(*confirm.iso));
    if (nameEi) {
        reader.setIntAttribute("iso", *nameEi);  // whichever hint came last
        // Has the probe check the EI from the name just like one given by ari:iso.
        confirm.iso = nameEi;
    }
    return confirm;
}

// The probe must come from the reader after applyHints has set it. A hint that was not given is
// not checked.
void confirmHints(const HintsToConfirm& hints, const KelFB::FrameBuffer& probe)
{
    if (hints.downScaleMode) {
        const auto* inForce = probe.attribute<std::string>("ARRI-Decoder/DownscaleMode");
        // A missing attribute counts as a refusal, since nothing then shows that the mode is in
        // force.
        if (!inForce || inForce->value() != *hints.downScaleMode)
            refuse("downScaleMode", "\"" + *hints.downScaleMode + "\" does not fit this file's sensor area" +
                                        (inForce ? "; its own mode is " + inForce->value() : std::string()));
    }
    // Shared check for the whole-number hints; the value in force is added to the message only
    // when the probe reports one.
    const auto confirmInt = [&](const char* setting, const char* attribute, const std::optional<int>& wanted) {
        if (!wanted) return;
        const auto* inForce = probe.attribute<int>(attribute);
        if (!inForce || inForce->value() != *wanted)
            refuse(setting, std::to_string(*wanted) + " was not taken by the decoder" +
                                (inForce ? "; it uses " + std::to_string(inForce->value()) : std::string()));
    };
    confirmInt("sharpness", "ARRI-Decoder/Sharpness", hints.sharpness);
    confirmInt("iso", "ARRI-Decoder/ISO", hints.iso);
}

} // namespace arioiio
