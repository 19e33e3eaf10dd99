// Construction, registration and the named settings of the reader.
#include "IOari.h"

#include <cmath>
#include <iostream>

#include <boost/thread/thread.hpp>

#include "ReadLimits.h"
#include "SettingNames.h"

namespace KelFB {
namespace {

constexpr int unsetDownScaleMode = 139;  // above every mode the decoder set-up passes on
// setUpDecoder passes sharpness on only above 0, so this value, like 0 or any negative one, keeps
// the file's own choice.
constexpr int unsetSharpness = -999;
// Proxy mode is switched on only above 0. The setter turns negative values into 0, so -1 is seen
// only until the first set; both mean off.
constexpr int proxyOff = -1;
constexpr int maxProxyFactor = 3;

constexpr auto relaxed = std::memory_order_relaxed;

// Prints on each call: a host that sets an old name for every frame gets a line for every frame.
void deprecationWarning(const char* replacement, const char* deprecated)
{
    std::cerr << "DEPRECATION WARNING io_ari: Use option '" << replacement << "' instead of '" << deprecated
              << "'." << std::endl;
}

} // namespace

// The starting values of anamorphFactor_ (0.0), iso_ (0), sharpness_, proxyFactor_ and
// downScaleMode_ are the ones setUpDecoder treats as "not chosen by the reader". The 0 in threads_
// is a placeholder that setThreads(-1) replaces in the body.
IOari::IOari(IOType ioMethod, unsigned long ioSize, int ioMaxAsync)
    : StreamingFrameBufferIO("IOari", "m6", ioMethod, ioSize, ioMaxAsync),
      debayerMode_(5),
      sdkDebayerMode_(5),
      colorSpace_(5),
      downScaleMode_(unsetDownScaleMode),
      anamorphFactor_(0.0),
      sharpness_(unsetSharpness),
      proxyFactor_(proxyOff),
      iso_(0),
      threads_(0),
      colorimetricMode_(false),
      maxImageMB_(ioari::defaultMaxImageMB),
      versionWarningShown_(false)
{
    init();
    setThreads(-1);
}

IOari::~IOari() = default;

void IOari::init() { addType("ari", "ARRI Raw", ImageRead); }

int IOari::automaticThreads(unsigned hardwareThreads) noexcept
{
    // Adding 0.5 before floor rounds halves up: 2 threads give 2, 6 give 5 (4.5 rounded up), and 1
    // gives 1, so a known count does not come out as 0.
    return static_cast<int>(std::floor(0.75 * static_cast<double>(hardwareThreads) + 0.5));
}

void IOari::setThreads(int n)
{
    // Only exactly -1 is resolved here, and the resolved count is what gets stored. Other negative
    // values would be kept, which is why setIntAttribute folds them all into -1 first.
    threads_.store(n == -1 ? automaticThreads(boost::thread::hardware_concurrency()) : n, relaxed);
}

IOari::Settings IOari::settings() const noexcept
{
    // The values are matched to the Settings members by position. Several neighbours are plain
    // ints, so a new or moved member must change place here too, or values land in the wrong
    // setting without a compile error.
    return {debayerMode_.load(relaxed),    sdkDebayerMode_.load(relaxed), colorSpace_.load(relaxed),
            downScaleMode_.load(relaxed),  anamorphFactor_.load(relaxed), sharpness_.load(relaxed),
            proxyFactor_.load(relaxed),    iso_.load(relaxed),            threads_.load(relaxed),
            colorimetricMode_.load(relaxed), maxImageMB_.load(relaxed)};
}

std::string IOari::about() const { return "ARRI RAW (Kelmar)"; }

void IOari::writeImage(const FrameBuffer&, const std::string&, const WriteRequest&) const {}

bool IOari::getBoolAttribute(const std::string& name) const { return FrameBufferIO::getBoolAttribute(name); }

void IOari::setBoolAttribute(const std::string& name, bool value) { FrameBufferIO::setBoolAttribute(name, value); }

int IOari::getIntAttribute(const std::string& name) const
{
    // Reads back under the current name only: "downsamplingCrispness" is accepted by the setter
    // but falls through to the base class here.
    if (name == "sharpness") return sharpness_.load(relaxed);
    if (name == "proxyFactor") return proxyFactor_.load(relaxed);
    if (name == "iso") return iso_.load(relaxed);
    // This switch is an int attribute, 0 or 1; the bool accessors pass their names straight to the
    // base class.
    if (name == "enableColorimetricMode") return colorimetricMode_.load(relaxed) ? 1 : 0;
    if (name == "maxImageMB") return maxImageMB_.load(relaxed);
    // Gives the resolved count: after setting -1 on 8 hardware threads this returns 6.
    if (name == "threads") return threads();
    return StreamingFrameBufferIO::getIntAttribute(name);
}

void IOari::setIntAttribute(const std::string& name, int value)
{
    if (name == "sharpness") {
        sharpness_.store(value, relaxed);
    } else if (name == "downsamplingCrispness") {
        deprecationWarning("sharpness", "downsamplingCrispness");
        sharpness_.store(value, relaxed);
    } else if (name == "proxyFactor") {
        // Clamped to 0..3, so -5 becomes 0 (off) and 7 becomes 3. At 1 setUpDecoder turns proxy
        // mode on but leaves the factor alone.
        proxyFactor_.store(value < 0 ? 0 : (value > maxProxyFactor ? maxProxyFactor : value), relaxed);
    } else if (name == "iso") {
        // Stored without a range check. setUpDecoder skips 0, and a value the decoder refuses
        // leaves the file's own in force.
        iso_.store(value, relaxed);
    } else if (name == "enableColorimetricMode") {
        colorimetricMode_.store(value != 0, relaxed);
    } else if (name == "maxImageMB") {
        // Zero and negative caps become 1 MiB, so they cannot be used to ask for no limit.
        maxImageMB_.store(value < 1 ? 1 : value, relaxed);
    } else if (name == "threads") {
        // A host that has its own thread budget (OpenImageIO's "threads") hands it on; 0 is every
        // hardware thread, as the decoder reads it, and a negative count the automatic share.
        setThreads(value < 0 ? -1 : value);
    } else {
        StreamingFrameBufferIO::setIntAttribute(name, value);
    }
}

std::string IOari::getStringAttribute(const std::string& name) const
{
    std::optional<std::string> text;
    if (name == "debayer")
        text = ioari::debayerName(debayerMode_.load(relaxed));
    else if (name == "colorspace")
        text = ioari::colorSpaceName(colorSpace_.load(relaxed));
    else if (name == "downScaleMode")
        text = ioari::downscaleModeName(downScaleMode_.load(relaxed));
    else if (name == "downScaleModeNames")
        text = ioari::downscaleSetterNameList();
    else if (name == "debayerNames")
        text = ioari::debayerSetterNameList();
    else if (name == "colorspaceNames")
        text = ioari::colorSpaceSetterNameList();
    // A name that matched no branch leaves text empty and goes on to the base class. The three
    // "...Names" lists are readable only: setStringAttribute has no branch for them.
    if (text) return *text;
    return FrameBufferIO::getStringAttribute(name);
}

void IOari::setStringAttribute(const std::string& name, const std::string& value)
{
    // A value without a name in its table is ignored; the setting name is still the reader's, so
    // the base never sees it.
    if (name == "debayer") {
        if (const auto choice = ioari::debayerFromName(value)) {
            debayerMode_.store(choice->debayerMode, relaxed);
            // Some names carry no decoder mode; the earlier one then stays, and it is the one
            // setUpDecoder applies. The two stores are separate, so a settings() call between them
            // can pair the new debayer mode with the old decoder mode.
            if (choice->sdkDebayerMode) sdkDebayerMode_.store(*choice->sdkDebayerMode, relaxed);
        }
    } else if (name == "colorspace") {
        if (const auto number = ioari::colorSpaceFromName(value)) colorSpace_.store(*number, relaxed);
    } else if (name == "downScaleMode") {
        if (const auto number = ioari::downscaleModeFromName(value)) downScaleMode_.store(*number, relaxed);
    } else {
        FrameBufferIO::setStringAttribute(name, value);
    }
}

double IOari::getDoubleAttribute(const std::string& name) const
{
    if (name == "anamorphFactor") return anamorphFactor_.load(relaxed);
    return FrameBufferIO::getDoubleAttribute(name);
}

void IOari::setDoubleAttribute(const std::string& name, double value) const
{
    if (name == "anamorphFactor") {
        // Stored unchecked. Exactly 0.0 moves the file's squeeze into the pixel aspect ratio;
        // another value, say 2.0, is offered to the decoder and the ratio becomes 1.0.
        anamorphFactor_.store(value, relaxed);
    } else if (name == "downsamplingSqueeze") {
        deprecationWarning("anamorphFactor", "downsamplingSqueeze");
        // The old name writes the same field, so whichever of the two was set last wins, and the
        // value reads back as "anamorphFactor".
        anamorphFactor_.store(value, relaxed);
    } else {
        FrameBufferIO::setDoubleAttribute(name, value);
    }
}

} // namespace KelFB
