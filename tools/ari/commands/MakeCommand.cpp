/*
 * Makes ARRI raw files from a generated scene, the bundled sample or a linear image, as one file
 * or as a numbered sequence. The option handlers fill a MakeRequest, from which runMake derives
 * the time code run, the list of outputs and the source pixels. For each frame, frameFields
 * prepares the header values, frameFile builds the bytes and has them checked, and publishFile
 * writes them. The order of the steps matters, because imageSource changes the raster size in the
 * request that the later steps read. The handlers and the header hook hold references to the
 * request, so it must stay in place until the last frame is made.
 */
#include "commands/MakeCommand.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>

#include "base/NumberText.h"
#include "base/UsageError.h"
#include "commands/CommandLine.h"
#include "formats/LinearImageFile.h"
#include "frames/FrameList.h"
#include "frames/FramePattern.h"
#include "frames/TimeCodeCount.h"
#include "make/MakeScenes.h"
#include "make/ReaderAcceptance.h"
#include "make/SampleScene.h"
#include "output/OutputFile.h"
#include "writer/ArriFileWriter.h"

namespace ari {
namespace {

// Turns a failed conversion into a UsageError that names the option, so callers can use the result
// without a test.
template <class Number>
Number number(const std::string& option, std::string_view text)
{
    const auto value = numberFromText<Number>(text);
    if (!value) throw UsageError(option + ": '" + std::string(text) + "' is not a number");
    return *value;
}

// Splits at the commas and converts each piece before it compares the count. For an option of
// three numbers, "1,x" is therefore refused for the x, and "1,2" for its count.
template <class Number>
std::vector<Number> numbers(const std::string& option, const std::string& text, std::size_t count)
{
    std::vector<Number> values;
    std::size_t start = 0;
    while (true) {
        const auto comma = text.find(',', start);
        // At the last piece comma is npos, and the oversized length is cut to the end of the text.
        // "2,1,1.5" gives the pieces at 0 and 2 with length 1, then the rest from 4.
        values.push_back(number<Number>(option, std::string_view(text).substr(start, comma - start)));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (values.size() != count)
        throw UsageError(option + " takes " + std::to_string(count) + " comma-separated numbers, got '" + text + "'");
    return values;
}

ArriRawMeta::SensorArea area(const std::string& option, const std::string& text)
{
    const auto v = numbers<std::uint32_t>(option, text, 4);
    return {v[0], v[1], v[2], v[3]};
}

// Throws for an unknown name, so the returned reference always stands for an entry that
// makeSceneNamed found.
const MakeScene& scene(const std::string& name)
{
    const MakeScene* named = makeSceneNamed(name);
    if (!named) throw UsageError("--scene is one of " + makeSceneNames(", ") + "; got '" + name + "'");
    return *named;
}

// What the command line asks for.
struct MakeRequest {
    ArriRaw::ArriFileFields fileFields;
    // Relies on the default entry having a scene value; an entry without one, which is how the
    // sample is marked, must not be dereferenced here.
    ArriRaw::Scene scene = *defaultMakeScene().scene;
    bool useSample = false;  // --scene sample: the bundled sample, its own scene and metadata
    // The first two record that an option was given, which the value cannot show: --width 2880
    // leaves the same number as the default.
    bool wbGiven = false, sized = false, quiet = false;
    std::string timeCode, framesText, imagePath;
    // 0 means that no rate was given, and the header's rate fields are then left alone.
    double fps = 0;
};

// The type of the field selects the type the text is parsed as. The handler keeps a reference, so
// the field must outlive it.
template <class Number>
OptionHandler numberInto(Number& field)
{
    return [&field](const std::string& option, const std::string& text) { field = number<Number>(option, text); };
}

// Binds each option to a place in the request. The handlers are run after this function has
// returned, so the request must not be moved or destroyed while the options are in use.
boost::program_options::options_description makeOptions(MakeRequest& request)
{
    ArriRaw::ArriFileFields& fileFields = request.fileFields;
    const auto text = [](std::string& field) { return [&field](const std::string&, const std::string& value) { field = value; }; };
    // Besides storing the number, it marks the size as given, which lets imageSource refuse
    // --width or --height together with --image.
    const auto size = [&request](int& field) {
        return [&request, &field](const std::string& option, const std::string& value) {
            field = number<int>(option, value);
            request.sized = true;
        };
    };
    boost::program_options::options_description options;
    addValueOption(options, "width", "N", "raster width (default 2880)", size(fileFields.width));
    addValueOption(options, "height", "N", "raster height (default 1620)", size(fileFields.height));
    addValueOption(options, "data-type", "1|2|4", "the header's data type code", numberInto(fileFields.dataType));
    addValueOption(options, "data-space", "0|1", "the header's data space code", numberInto(fileFields.dataSpace));
    addValueOption(options, "data-offset", "N", "where the image data starts, in bytes", numberInto(fileFields.dataOffset));
    addValueOption(options, "camera", "TEXT", "the camera type text", text(fileFields.cameraType));
    addValueOption(options, "wb", "R,G,B", "white balance factors",
                   [&](const std::string& option, const std::string& value) {
                       const auto f = numbers<float>(option, value, 3);
                       fileFields.whiteBalanceFactors = {f[0], f[1], f[2]};
                       // Keeps runMake from putting the highlights scene's own balance over the
                       // given factors.
                       request.wbGiven = true;
                   });
    addFlag(options, "wb-applied", fileFields.whiteBalanceApplied, "the white balance is already applied to the data");
    addValueOption(options, "kelvin", "K", "white balance colour temperature", numberInto(fileFields.whiteBalanceKelvin));
    addValueOption(options, "ei", "N", "exposure index", numberInto(fileFields.exposureIndex));
    addValueOption(options, "black", "N", "black level", [&fileFields](const std::string& option, const std::string& value) {
        fileFields.blackLevel = number<int>(option, value);
    });
    addValueOption(options, "matrix", "M1,...,M12", "the camera's colour matrix, 12 numbers",
                   [&fileFields](const std::string& option, const std::string& value) {
                       // numbers has thrown unless there are exactly 12 values, so the copy below
                       // fills the array and cannot run past it.
                       const auto m = numbers<float>(option, value, 12);
                       std::array<float, 12> matrix{};
                       std::copy(m.begin(), m.end(), matrix.begin());
                       fileFields.colorMatrix = matrix;
                   });
    addValueOption(options, "target-colorspace", "0..3", "the target colour space code",
                   numberInto(fileFields.targetColorSpace));
    addValueOption(options, "sharpness", "N", "the header's sharpness", numberInto(fileFields.sharpness));
    addValueOption(options, "squeeze", "F", "anamorphic lens squeeze", numberInto(fileFields.lensSqueeze));
    addValueOption(options, "flip", "N", "orientation code", numberInto(fileFields.flip));
    addValueOption(options, "active", "X,Y,W,H", "the active image area",
                   [&fileFields](const std::string& option, const std::string& value) { fileFields.activeArea = area(option, value); });
    addValueOption(options, "full", "X,Y,W,H", "the full image area",
                   [&fileFields](const std::string& option, const std::string& value) { fileFields.fullArea = area(option, value); });
    addValueOption(options, "header-version", "N", "the header version", numberInto(fileFields.headerVersion));
    addValueOption(options, "content-version", "N", "the image content version", numberInto(fileFields.contentVersion));
    addValueOption(options, "scene", "NAME", makeSceneNames(", ") + "; default " + defaultMakeScene().name,
                   [&request](const std::string&, const std::string& value) {
                       const MakeScene& named = scene(value);
                       // For the sample, request.scene keeps its earlier value and means nothing,
                       // so code that looks at the scene has to test useSample as well. Naming a
                       // generated scene clears the flag again.
                       request.useSample = !named.scene;
                       if (named.scene) request.scene = *named.scene;
                   });
    addValueOption(options, "timecode", "hh:mm:ss:ff", "master time code; hh:mm:ss;ff is drop frame (--fps 29.97 or 59.94)",
                   text(request.timeCode));
    addValueOption(options, "fps", "F", "project frame rate", numberInto(request.fps));
    addValueOption(options, "image", "LINEAR.exr", "scene-linear camera-native RGB (mid grey 0.18) instead of a scene",
                   text(request.imagePath));
    addValueOption(options, "frames", "LIST", "with OUT a frame pattern: write a sequence", text(request.framesText));
    addFlag(options, ",q", request.quiet, "no line for each file written");
    return options;
}

// The time code of the first frame and the rate it counts in.
struct TimeCodeRun {
    TimeCodeRate rate;
    long first = -1;  // frames since midnight; -1: no --timecode
};

TimeCodeRun timeCodeRun(const MakeRequest& request)
{
    // Written as a negated range so that NaN is refused too: it differs from 0 but fails the
    // comparison with 0. A given 0 passes and counts as no rate.
    if (request.fps != 0 && !(request.fps > 0 && request.fps <= 1000)) throw UsageError("--fps takes a rate from 0 to 1000");
    TimeCodeRun run;
    // "hh:mm:ss;ff" is drop frame; the header holds no flag for it, only the labels.
    run.rate = timeCodeRate(request.fps, request.timeCode.find(';') != std::string::npos);
    // The text is read with the rate found above, because the same labels stand for different
    // frame counts at different rates. At 24 frames a second without drop frame, 01:00:00:00 is
    // frame 86400.
    if (!request.timeCode.empty()) run.first = timeCodeFrames(request.timeCode, run.rate);
    return run;
}

// The files to write: OUT itself, or with --frames one file per frame of a frame pattern.
struct MakeOutputs {
    std::string out;
    std::optional<FramePattern> pattern;
    std::vector<long> frames;

    // Without a pattern the frame number is ignored and the name is OUT itself.
    std::string fileName(long frame) const { return pattern ? pattern->fileName(frame) : out; }
};

MakeOutputs makeOutputs(const std::string& out, const std::string& framesText)
{
    // Without --frames the name is taken as it is, markers and all.
    MakeOutputs plan{out, framesText.empty() ? std::nullopt : FramePattern::parse(out), {}};
    if (!framesText.empty() && !plan.pattern) throw UsageError("make writes a sequence with a frame pattern and --frames");
    // A single file gets one placeholder frame, 0, so runMake can use the same loop for both
    // cases. It calls front() on this list, which therefore must not be empty.
    plan.frames = plan.pattern ? parseFrameList(framesText) : std::vector<long>{0};
    return plan;
}

// The scene values of --image, which sets the raster size, cut to even dimensions (whole Bayer
// quads); none without it.
ArriRaw::LinearRgbImage imageSource(MakeRequest& request)
{
    ArriRaw::ArriFileFields& fileFields = request.fileFields;
    ArriRaw::LinearRgbImage source;
    // An empty rgb is the sign to frameFile that the pixels come from a generated scene.
    if (request.imagePath.empty()) return source;
    if (request.useSample) throw UsageError("--image and --scene sample exclude each other");
    const ArriRaw::LinearRgbImage image = readLinearImage(request.imagePath);
    if (request.sized) throw UsageError("--image sets the size: leave out --width and --height");
    // Clearing the lowest bit drops an odd last column or row: 1921 becomes 1920, and 1920 stays.
    // A side of 1 becomes 0, which the size check below refuses.
    fileFields.width = image.width & ~1;
    fileFields.height = image.height & ~1;
    if (fileFields.width < 2 || fileFields.height < 2) throw UsageError("--image needs at least 2x2 pixels");
    source.width = fileFields.width;
    source.height = fileFields.height;
    // The first factor is widened, so the whole product is computed in std::size_t and not in int.
    source.rgb.resize(std::size_t(fileFields.width) * fileFields.height * 3);
    // Copied pixel by pixel because a cut width moves the start of each row; one block copy would
    // shear the picture.
    for (int y = 0; y < fileFields.height; ++y)
        for (int x = 0; x < fileFields.width; ++x) std::copy_n(image.pixel(x, y), 3, source.pixel(x, y));
    return source;
}

// What one frame's file is made from, its time code running with the frame.
ArriRaw::ArriFileFields frameFields(const MakeRequest& request, const TimeCodeRun& timeCode, long frameIndex)
{
    // A copy for each frame, so the hook set below does not end up in the shared request.
    ArriRaw::ArriFileFields fields = request.fileFields;
    // The hook refers to the request but holds the time code run and the index by value. The
    // returned fields may outlive this call, but not the request.
    fields.editHeader = [&request, timeCode, frameIndex](ArriRawMeta::ArriFileHeaderV3& h) {
        // The sample's metadata goes in first, so --fps and --timecode win where they set the same
        // fields.
        if (request.useSample) addSampleMetadata(h);
        // The header counts in thousandths, so 29.97 becomes 29970. Rounding keeps a product just
        // under a whole number from being cut to the one below.
        if (request.fps > 0)
            h.Camera.ProjectFps = h.Camera.SensorFps = static_cast<std::uint32_t>(std::lround(request.fps * 1000));
        // The index is the distance from the first frame number, not the position in the list:
        // with frames 10 and 12, the second file's time code is two frames on.
        if (timeCode.first >= 0) h.Camera.Master.TimeCode = bcdTimeCode(timeCode.first + frameIndex, timeCode.rate);
    };
    return fields;
}

// The writer's own refusals (a camera text too long, say) are usage errors too.
template <class Make>
auto madeOrRefused(Make make)
{
    // Only std::invalid_argument is translated; other exceptions pass through unchanged.
    try {
        return make();
    } catch (const std::invalid_argument& error) {
        throw UsageError(std::string("cannot make that file: ") + error.what());
    }
}

std::vector<std::uint8_t> frameFile(const MakeRequest& request, const ArriRaw::ArriFileFields& fields,
                                    const ArriRaw::LinearRgbImage& source)
{
    // The sample takes the mosaic branch too, since runMake has put its pixels into source by
    // then.
    std::vector<std::uint8_t> file = madeOrRefused([&] {
        return source.rgb.empty() ? ArriRaw::makeArriFile(fields, request.scene)
                                  : ArriRaw::makeArriFile(fields, ArriRaw::mosaicFromLinearRgb(fields, source));
    });
    // Checked outside madeOrRefused, so an exception from here keeps its own type. It comes before
    // the caller publishes the frame.
    checkReaderTakesFile(file);
    return file;
}

// OUT's folder, made when missing.
void makeFolderOf(const std::string& path)
{
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // A bare file name has no parent part, and there is nothing to make.
    if (folder.empty()) return;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // Only the error code is tested, because create_directories also returns false, without an
    // error, when the folder already exists.
    if (error) throw std::runtime_error("cannot make the folder " + folder.string() + ": " + error.message());
}

} // namespace

int runMake(const std::vector<std::string>& arguments)
{
    MakeRequest request;
    const boost::program_options::options_description options = makeOptions(request);
    const CommandLine line(arguments, options, "make");
    if (line.positional.size() != 1) throw UsageError("make needs exactly one OUT.ari");
    if (!line.settings.empty()) throw UsageError("make takes no --set");
    line.apply();

    // The highlights scene is made to be seen under a daylight balance, unless --wb says otherwise.
    if (request.scene == ArriRaw::Scene::Highlights && !request.useSample && request.imagePath.empty() && !request.wbGiven)
        request.fileFields.whiteBalanceFactors = ArriRaw::highlightWhiteBalance;
    const TimeCodeRun timeCode = timeCodeRun(request);
    const MakeOutputs plan = makeOutputs(line.positional.front(), request.framesText);
    // Has to come before the header check and the sample scene, since with --image it replaces the
    // width and height they use.
    ArriRaw::LinearRgbImage source = imageSource(request);
    // Before any scene is made at the raster size: the first frame's header holds everything the
    // later ones do but their time code.
    checkReaderTakesHeader(madeOrRefused([&] { return ArriRaw::makeHeader(frameFields(request, timeCode, 0)); }));
    // Cannot overwrite the pixels of --image, as imageSource has refused that pair. It is made
    // once, and every frame of a sequence shares it.
    if (request.useSample) source = makeSampleScene(request.fileFields.width, request.fileFields.height);
    // Comes after the option and header checks, so a request they refuse leaves no new folder
    // behind.
    makeFolderOf(plan.fileName(plan.frames.front()));
    for (const long frame : plan.frames) {
        const std::vector<std::uint8_t> bytes =
            frameFile(request, frameFields(request, timeCode, frame - plan.frames.front()), source);
        const std::string path = plan.fileName(frame);
        // Each frame is written before the next is made, so a failure part way through a sequence
        // leaves the earlier files in place.
        publishFile(path, bytes, {});
        if (!request.quiet)
            std::cout << path << ": " << request.fileFields.width << "x" << request.fileFields.height << ", data type "
                      << request.fileFields.dataType << ", " << bytes.size() << " bytes" << std::endl;
    }
    return 0;
}

} // namespace ari
