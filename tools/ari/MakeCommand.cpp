/*
 * Builds synthetic ARRIRAW files from command-line options. The helpers turn option texts into
 * checked values, and runMake collects these in one ArriFileSpec, chooses the picture (a generated
 * scene, the sample scene or an image file) and writes one file, or one per listed frame. Checks
 * that involve several options wait until all of them are read, so their order on the command line
 * doesn't matter there. Bad input is reported as UsageError, including what makeArriFile refuses
 * as an invalid argument.
 */
#include "MakeCommand.h"


#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>

#include "CommandLine.h"
#include "FrameList.h"
#include "FramePattern.h"
#include "LinearImageFile.h"
#include "OutputFile.h"
#include "SampleScene.h"
#include "UsageError.h"
#include "writer/ArriFileWriter.h"

namespace ari {
namespace {

// Each name here needs a branch in runMake's option chain: the chain has no final else, so a name
// without one would be accepted and have no effect.
const std::vector<std::string> valueOptions = {
    "--width",  "--height", "--data-type", "--data-space", "--data-offset", "--camera", "--wb",
    "--kelvin", "--ei",     "--black",     "--matrix",     "--target-colorspace", "--sharpness",
    "--squeeze", "--flip",  "--active",    "--full",       "--header-version", "--content-version", "--scene", "--image",
    "--timecode", "--fps", "--frames",
};

// The whole text must be used up, so "12px", " 12" and "+12" are refused, as is a value out of
// Number's range. For unsigned types from_chars takes no minus sign, so "-1" fails rather than
// wrapping round.
template <class Number>
Number number(const std::string& option, std::string_view text)
{
    Number value{};
    const auto* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    if (text.empty() || result.ec != std::errc() || result.ptr != end)
        throw UsageError(option + ": '" + std::string(text) + "' is not a number");
    return value;
}

// An empty item, as after a trailing comma, is refused by number(); the count is compared only
// after all items have been read.
template <class Number>
std::vector<Number> numbers(const std::string& option, const std::string& text, std::size_t count)
{
    std::vector<Number> values;
    std::size_t start = 0;
    while (true) {
        const auto comma = text.find(',', start);
        // For the last item comma is npos, and the still oversized length makes substr take all
        // that is left.
        values.push_back(number<Number>(option, std::string_view(text).substr(start, comma - start)));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (values.size() != count)
        throw UsageError(option + " takes " + std::to_string(count) + " comma-separated numbers, got '" + text + "'");
    return values;
}

// The four numbers fill SensorArea in the order of its fields.
ArriRawMeta::SensorArea area(const std::string& option, const std::string& text)
{
    const auto v = numbers<std::uint32_t>(option, text, 4);
    return {v[0], v[1], v[2], v[3]};
}

// The message also lists "sample", which isn't in the map: runMake handles that name itself and
// must not pass it here.
ArriRaw::Scene scene(const std::string& name)
{
    static const std::map<std::string, ArriRaw::Scene> scenes = {{"gradient", ArriRaw::Scene::Gradient},
                                                                 {"chart", ArriRaw::Scene::ColorChart},
                                                                 {"zoneplate", ArriRaw::Scene::ZonePlate},
                                                                 {"flat", ArriRaw::Scene::Flat},
                                                                 {"highlights", ArriRaw::Scene::Highlights}};
    const auto it = scenes.find(name);
    if (it == scenes.end()) throw UsageError("--scene is one of gradient, chart, zoneplate, flat, highlights, sample; got '" + name + "'");
    return it->second;
}

// Writes beside the target, then renames, so that a reader never sees half a file.
// "hh:mm:ss:ff" as a count of frames at `fps` frames per second (whole, nominal).
long timeCodeFrames(const std::string& text, int fps)
{
    int h = -1, m = -1, s = -1, f = -1;
    char end = 0;
    // The closing %c catches trailing text: "01:00:00:12x" yields five conversions instead of
    // four. The frame field must be below fps, so 24 is refused at 24 frames per second.
    if (std::sscanf(text.c_str(), "%2d:%2d:%2d:%2d%c", &h, &m, &s, &f, &end) != 4 || h < 0 || h > 23 || m < 0 || m > 59 ||
        s < 0 || s > 59 || f < 0 || f >= fps)
        throw UsageError("--timecode takes hh:mm:ss:ff, got '" + text + "'");
    // At 24 frames per second, 01:00:00:12 is 3600 * 24 + 12 = 86412.
    return ((h * 60L + m) * 60 + s) * fps + f;
}

// A frame count as the header's BCD time code 0xHHMMSSFF (wrapping at 24 hours).
std::uint32_t bcdTimeCode(long frames, int fps)
{
    frames %= 24L * 3600 * fps;
    // Each decimal digit gets its own four bits, so 59 becomes 0x59. The count 86412 at 24 frames
    // per second thus comes out as 0x01000012.
    const auto bcd = [](long v) { return static_cast<std::uint32_t>((v / 10) << 4 | (v % 10)); };
    return bcd(frames / (3600L * fps)) << 24 | bcd(frames / (60L * fps) % 60) << 16 | bcd(frames / fps % 60) << 8 |
           bcd(frames % fps);
}

} // namespace

int runMake(const std::vector<std::string>& arguments)
{
    const CommandLine line = parseCommandLine(arguments, {"--wb-applied"}, valueOptions);
    if (line.positional.size() != 1) throw UsageError("make needs exactly one OUT.ari");
    if (!line.settings.empty()) throw UsageError("make takes no --set");

    // Options that aren't given leave the defaults of ArriFileSpec in place.
    ArriRaw::ArriFileSpec fileSpec;
    ArriRaw::Scene chosen = ArriRaw::Scene::ColorChart;
    bool useSample = false;
    std::string timeCode, framesText, imagePath;
    double fps = 0;
    fileSpec.whiteBalanceApplied = line.hasFlag("--wb-applied");
    for (const auto& [option, value] : line.valued) {
        if (option == "--width") fileSpec.width = number<int>(option, value);
        else if (option == "--height") fileSpec.height = number<int>(option, value);
        else if (option == "--data-type") fileSpec.dataType = number<int>(option, value);
        else if (option == "--data-space") fileSpec.dataSpace = number<int>(option, value);
        else if (option == "--data-offset") fileSpec.dataOffset = number<std::uint32_t>(option, value);
        else if (option == "--camera") fileSpec.cameraType = value;
        else if (option == "--wb") {
            const auto f = numbers<float>(option, value, 3);
            fileSpec.whiteBalanceFactors = {f[0], f[1], f[2]};
        } else if (option == "--kelvin") fileSpec.whiteBalanceKelvin = number<std::uint32_t>(option, value);
        else if (option == "--ei") fileSpec.exposureIndex = number<int>(option, value);
        else if (option == "--black") fileSpec.blackLevel = number<int>(option, value);
        else if (option == "--matrix") {
            const auto m = numbers<float>(option, value, 12);
            std::array<float, 12> matrix{};
            // numbers() has made sure there are exactly 12 values, so the copy fits the array.
            std::copy(m.begin(), m.end(), matrix.begin());
            fileSpec.colorMatrix = matrix;
        } else if (option == "--target-colorspace") fileSpec.targetColorSpace = number<std::uint32_t>(option, value);
        else if (option == "--sharpness") fileSpec.sharpness = number<int>(option, value);
        else if (option == "--squeeze") fileSpec.lensSqueeze = number<float>(option, value);
        else if (option == "--flip") fileSpec.flip = number<std::uint32_t>(option, value);
        else if (option == "--active") fileSpec.activeArea = area(option, value);
        else if (option == "--full") fileSpec.fullArea = area(option, value);
        else if (option == "--header-version") fileSpec.headerVersion = number<std::uint32_t>(option, value);
        else if (option == "--content-version") fileSpec.contentVersion = number<std::uint32_t>(option, value);
        else if (option == "--timecode") timeCode = value;
        else if (option == "--fps") fps = number<double>(option, value);
        else if (option == "--frames") framesText = value;
        else if (option == "--image") imagePath = value;
        else if (option == "--scene") {
            // "sample" is the bundled sample: its own scene and metadata.
            useSample = value == "sample";
            if (!useSample) chosen = scene(value);
        }
    }

    // The highlights scene is made to be seen under a daylight balance, unless --wb says otherwise.
    const bool wbGiven = std::any_of(line.valued.begin(), line.valued.end(), [](const auto& o) { return o.first == "--wb"; });
    // wbGiven looks at the options rather than the factors, because a --wb that repeats the
    // default values couldn't be told from none. Sample and image are left out, as the chosen
    // scene isn't drawn for them.
    if (chosen == ArriRaw::Scene::Highlights && !useSample && imagePath.empty() && !wbGiven)
        fileSpec.whiteBalanceFactors = ArriRaw::highlightWhiteBalance;

    // Written as a negated range so that "nan", which from_chars accepts, is refused too. A rate
    // of 0 counts as not given.
    if (fps != 0 && !(fps > 0 && fps <= 1000)) throw UsageError("--fps takes a rate from 0 to 1000");
    // The time code counts whole frames at the nominal rate (24 for 23.976).
    const int nominalFps = fps > 0 ? std::max(1, static_cast<int>(std::lround(fps))) : 24;
    // Parsed only now because the frame field is checked against the rate. -1 marks a missing time
    // code, since 0 is the valid 00:00:00:00.
    const long firstTimeCode = timeCode.empty() ? -1 : timeCodeFrames(timeCode, nominalFps);

    // A frame pattern writes one file per frame of --frames, the time code running with the frame.
    const std::string& out = line.positional.front();
    // Without --frames the name is taken as it is, markers and all.
    const auto pattern = framesText.empty() ? std::nullopt : FramePattern::parse(out);
    if (!framesText.empty() && !pattern) throw UsageError("make writes a sequence with a frame pattern and --frames");
    // A single file goes through the same loop as one frame numbered 0, a number that doesn't
    // reach its name. parseFrameList returns at least one frame or throws, so frames.front() below
    // is valid.
    const std::vector<long> frames = pattern ? parseFrameList(framesText) : std::vector<long>{0};

    // An image sets the raster size, cut to even dimensions (whole Bayer quads).
    ArriRaw::LinearRgbImage sourceImage;
    if (!imagePath.empty()) {
        if (useSample) throw UsageError("--image and --scene sample exclude each other");
        const ArriRaw::LinearRgbImage image = readLinearImage(imagePath);
        // Looked up in the options because fileSpec holds a size whether or not one was given.
        const bool sized = std::any_of(line.valued.begin(), line.valued.end(),
                                       [](const auto& option) { return option.first == "--width" || option.first == "--height"; });
        if (sized) throw UsageError("--image sets the size: leave out --width and --height");
        // Clearing the lowest bit rounds down to even: 1921 becomes 1920, and 1 becomes 0, which
        // the check below refuses.
        fileSpec.width = image.width & ~1;
        fileSpec.height = image.height & ~1;
        if (fileSpec.width < 2 || fileSpec.height < 2) throw UsageError("--image needs at least 2x2 pixels");
        sourceImage.width = fileSpec.width;
        sourceImage.height = fileSpec.height;
        sourceImage.rgb.resize(std::size_t(fileSpec.width) * fileSpec.height * 3);
        // Copied pixel by pixel because the row lengths may differ: after an odd column is cut,
        // one block copy would shift each following row.
        for (int y = 0; y < fileSpec.height; ++y)
            for (int x = 0; x < fileSpec.width; ++x) std::copy_n(image.pixel(x, y), 3, sourceImage.pixel(x, y));
    } else if (useSample) {
        sourceImage = makeSampleScene(fileSpec.width, fileSpec.height);
    }
    // An empty sourceImage means that makeArriFile draws the chosen scene itself.
    const bool fromImage = !sourceImage.rgb.empty();
    for (const long frame : frames) {
        // A copy per frame, so each has its own editHeader. Spec and picture are otherwise the
        // same for the whole sequence; only the time code changes.
        ArriRaw::ArriFileSpec frameSpec = fileSpec;
        frameSpec.editHeader = [&, frame](ArriRawMeta::ArriFileHeaderV3& h) {
            // The sample's metadata goes in first, so that --fps and --timecode win over any
            // values it sets in those fields.
            if (useSample) addSampleMetadata(h);
            // The header holds thousandths of a frame per second: 23.976 is stored as 23976.
            if (fps > 0) h.Camera.ProjectFps = h.Camera.SensorFps = static_cast<std::uint32_t>(std::lround(fps * 1000));
            // Counted by frame number, not by place in the list, so gaps are kept: with frames
            // 1001 and 1005, the second file is four frames later.
            if (firstTimeCode >= 0) h.Camera.Master.TimeCode = bcdTimeCode(firstTimeCode + (frame - frames.front()), nominalFps);
        };
        std::vector<std::uint8_t> bytes;
        try {
            bytes = fromImage ? ArriRaw::makeArriFile(frameSpec, ArriRaw::mosaicFromLinearRgb(frameSpec, sourceImage))
                              : ArriRaw::makeArriFile(frameSpec, chosen);
        } catch (const std::invalid_argument& error) {
            // Files of earlier frames stay on disk when a later one fails. Other exception types
            // pass through unchanged.
            throw UsageError(std::string("cannot make that file: ") + error.what());
        }
        // pattern is set only when --frames was given, so otherwise the output name is used
        // unchanged.
        const std::string path = pattern ? pattern->fileName(frame) : out;
        publishFile(path, bytes, {});
        std::cout << path << ": " << fileSpec.width << "x" << fileSpec.height << ", data type " << fileSpec.dataType << ", "
                  << bytes.size() << " bytes" << std::endl;
    }
    return 0;
}

} // namespace ari
