/*
 * Builds a shell command for an external raw developer, runs it on prepared files and reads the
 * image it leaves on disk back into memory. A caller takes a method list, drops the methods whose
 * tool is absent, writes one frame as .ari and DNG, then hands a method and that frame to the
 * dispatcher, which picks the runner for the tool. Settings travel as command options, as an XMP
 * history or as a .pp3 profile. Runs share state through fixed file names in the work folder or
 * beside the input, so two runs on the same folder and frame must not overlap. Failure comes back
 * as false, and the output image then holds no usable result.
 */
#include "Peers.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>

#include <unistd.h>

#include "CfaDng.h"

namespace fs = std::filesystem;

namespace bench {
namespace {

// BENCH_PEERS_VERBOSE=1 shows each command and its output.
bool run(const std::string& command)
{
    // Read from the environment at the first call and kept, so setting the variable later in the
    // process has no effect here.
    static const bool verbose = std::getenv("BENCH_PEERS_VERBOSE") != nullptr;
    if (verbose) std::fprintf(stderr, "+ %s\n", command.c_str());
    // std::system gives 0 when the shell started and the command exited with 0, so a tool that
    // cannot be found and a tool that fails both yield false. The redirection is appended as text
    // and covers just the last command of a chain, so pass a single command.
    return std::system((command + (verbose ? "" : " >/dev/null 2>&1")).c_str()) == 0;
}

// The path as one shell word: in single quotes, each ' inside written as '\''.
std::string quoted(const fs::path& path)
{
    std::string word = "'";
    // The quote has to be closed, an escaped ' added and the quote reopened, because a shell knows
    // no escapes inside single quotes. A file named a'b becomes 'a'\''b', while spaces and $ pass
    // through untouched.
    for (char c : path.string()) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

// Four multipliers in the order red, green, blue, second green, the last repeating the green gain
// so that both green sites are scaled alike. Gains of 1.5, 1 and 2 give "1.5 1 2 1". With six
// significant digits a number needs at most 12 characters, so the buffer cannot cut the text
// short.
std::string gainsText(const std::array<float, 3>& gains)
{
    char text[96];
    std::snprintf(text, sizeof text, "%.6g %.6g %.6g %.6g", gains[0], gains[1], gains[2], gains[1]);
    return text;
}

bool writeBytes(const fs::path& path, const void* data, std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), std::streamsize(size));
    // Closing before the test flushes the buffer, so a full disk shows up in the result. A failed
    // open also ends here as false, because the stream keeps its error state through the write.
    out.close();
    return bool(out);
}

bool writeText(const fs::path& path, const std::string& text) { return writeBytes(path, text.data(), text.size()); }

// dcraw_emu writes NAME.ppm beside its input.
bool runDcrawEmu(const PeerMethod& method, const PeerInput& input, Rgb& out)
{
    // The suffix is added to the whole name, not swapped for the old extension: x.ari gives
    // x.ari.ppm.
    const fs::path ppm = input.ari.string() + ".ppm";
    // Methods run on the same frame share this output name. Without the removal, a run that wrote
    // nothing could be scored with the picture of the method before it.
    fs::remove(ppm);
    const std::string command = "dcraw_emu -q " + method.demosaic + " -H " +
                                (method.highlight.empty() ? "0" : method.highlight) + " -o 0 -4 -k 0 -S 4095 -r " +
                                gainsText(input.gains) + " " + quoted(input.ari);
    return run(command) && readPpm16(ppm, out);
}

// darktable's history blobs are the modules' parameter structs, hex encoded; the layouts are
// those of darktable 4.2 (read from the modules' own introspection data).
template <class T>
void appendBytes(std::string& hex, const T& value)
{
    // Copies the value as it lies in memory, so the byte order is the machine's: on a
    // little-endian one the 32-bit integer 30 becomes "1e000000" and the float 1 becomes
    // "0000803f". T must be trivially copyable and exactly as wide as the field, hence the
    // std::int32_t casts at the calls.
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    static const char digits[] = "0123456789abcdef";
    for (unsigned char b : bytes) {
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
}

// n counts bytes, and a byte takes two digits: 512 appends 1024 zeros, which stands for an empty
// file name in a fixed-size field.
void appendZeros(std::string& hex, std::size_t n) { hex.append(2 * n, '0'); }

// One entry of the history list. The version tells darktable which layout the parameters have, so
// it must change together with the code that fills them. Nothing is escaped for XML, which holds
// because the parameters are hex digits and the operations plain words.
std::string historyItem(int num, const char* operation, int version, const std::string& params)
{
    return "     <rdf:li darktable:num=\"" + std::to_string(num) + "\" darktable:operation=\"" + operation +
           "\" darktable:enabled=\"1\" darktable:modversion=\"" + std::to_string(version) + "\" darktable:params=\"" +
           params + "\" darktable:multi_name=\"\" darktable:multi_priority=\"0\"/>\n";
}

// Fields are appended in struct order with no names or offsets, so a missing, extra or swapped one
// shifts all that follow. Both method strings must be decimal numbers, as std::stoi throws on
// other text; an empty highlight string is caught and means mode 0.
std::string darktableXmp(const PeerMethod& method, const PeerInput& input)
{
    constexpr int linearRec709 = 3;
    std::string whiteBalance;  // temperature v3: red, green, blue, g2
    for (float g : {input.gains[0], input.gains[1], input.gains[2], input.gains[1]}) appendBytes(whiteBalance, g);
    std::string highlights;  // highlights v4
    // This blob comes to 48 bytes: the mode, five floats, two integers, two floats, an integer and
    // a float, 4 bytes apiece.
    appendBytes(highlights, std::int32_t(method.highlight.empty() ? 0 : std::stoi(method.highlight)));  // mode
    for (float f : {0.0f, 0.0f, 0.0f, 1.0f, 0.0f}) appendBytes(highlights, f);  // blendL, blendC, strength, clip, noise
    appendBytes(highlights, std::int32_t(30));                                  // iterations
    appendBytes(highlights, std::int32_t(5));                                   // scales
    for (float f : {0.4f, 2.0f}) appendBytes(highlights, f);                    // candidating, combine
    appendBytes(highlights, std::int32_t(0));                                   // recovery off
    appendBytes(highlights, 0.0f);                                              // solid colour
    std::string demosaic;  // demosaic v4
    // One number carries two fields: 65542, which is 6 | 1 << 16, splits into method 6 (65542 &
    // 0xffff) and refinement 1 (65542 >> 16). Plain numbers below 65536 leave the refinement at 0.
    const int methodNumber = std::stoi(method.demosaic);
    appendBytes(demosaic, std::int32_t(0));        // no green equilibration
    appendBytes(demosaic, 0.0f);                   // median threshold
    appendBytes(demosaic, std::int32_t(0));        // no colour smoothing
    appendBytes(demosaic, std::int32_t(methodNumber & 0xffff));
    appendBytes(demosaic, std::int32_t(methodNumber >> 16));  // LMMSE refinement
    appendBytes(demosaic, 0.2f);                   // dual threshold (unused)
    std::string colorin;  // colorin v7: type, file, intent, normalize, blue mapping, working type, file
    appendBytes(colorin, std::int32_t(linearRec709));
    appendZeros(colorin, 512);
    // In order: intent, normalize, blue mapping and working type. Giving the working profile the
    // same primaries as the input keeps the conversion between them from mixing channels.
    for (int v : {0, 0, 0, linearRec709}) appendBytes(colorin, std::int32_t(v));
    appendZeros(colorin, 512);
    std::string colorout;  // colorout v5: type, file, intent
    appendBytes(colorout, std::int32_t(linearRec709));
    appendZeros(colorout, 512);
    appendBytes(colorout, std::int32_t(0));

    // history_end is the number of entries that take effect, so it has to grow with the five items
    // appended below. Marking the presets as already applied keeps darktable from adding its
    // automatic ones to this history.
    std::string xmp =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
        " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
        "  <rdf:Description rdf:about=\"\" xmlns:darktable=\"http://darktable.sf.net/\"\n"
        "   darktable:xmp_version=\"5\" darktable:raw_params=\"0\" darktable:auto_presets_applied=\"1\"\n"
        "   darktable:history_end=\"5\">\n   <darktable:history>\n    <rdf:Seq>\n";
    xmp += historyItem(0, "temperature", 3, whiteBalance);
    xmp += historyItem(1, "highlights", 4, highlights);
    xmp += historyItem(2, "demosaic", 4, demosaic);
    xmp += historyItem(3, "colorin", 7, colorin);
    xmp += historyItem(4, "colorout", 5, colorout);
    xmp += "    </rdf:Seq>\n   </darktable:history>\n  </rdf:Description>\n </rdf:RDF>\n</x:xmpmeta>\n";
    return xmp;
}

bool runDarktable(const PeerMethod& method, const PeerInput& input, const fs::path& work, Rgb& out)
{
    const fs::path xmp = work / "darktable.xmp", tif = work / "darktable.tif", config = work / "darktable-config";
    // A leftover TIFF from an earlier method would otherwise pass for this run's output.
    fs::remove(tif);
    fs::create_directories(config);
    if (!writeText(xmp, darktableXmp(method, input))) return false;
    // Options after --core go to darktable itself. Its own configuration folder and a library held
    // in memory keep the user's settings and edits out of the measurement, and 32 bits per channel
    // avoid rounding to integers on export.
    const std::string command = "darktable-cli " + quoted(input.dng) + " " + quoted(xmp) + " " + quoted(tif) +
                                " --apply-custom-presets false --core --configdir " + quoted(config) +
                                " --library :memory: --disable-opencl"
                                " --conf plugins/imageio/format/tiff/bpp=32 --conf plugins/imageio/format/tiff/compress=0"
                                " --conf plugins/darkroom/workflow=none --conf plugins/darkroom/chromatic-adaptation=legacy";
    return run(command) && readTiffRgb(tif, out);
}

bool runRawTherapee(const PeerMethod& method, const PeerInput& input, const fs::path& work, Rgb& out)
{
    const fs::path profile = work / "rawtherapee.pp3", tif = work / "rawtherapee.tif", config = work / "rawtherapee-config";
    fs::remove(tif);
    fs::create_directories(config);
    std::ostringstream pp3;
    // Highlight recovery is switched on by a non-empty highlight string, which then names the
    // method; when it is empty, "Blend" merely fills the key while recovery stays off. The white
    // balance is set to Camera, so the gains arrive through the neutral stored in the DNG and do
    // not appear in this profile.
    pp3 << "[Version]\nAppVersion=5.9\nVersion=346\n"
        << "[Exposure]\nAuto=false\nCompensation=0\nBrightness=0\nContrast=0\nSaturation=0\nBlack=0\nHighlightCompr=0\n"
        << "ShadowCompr=0\nHistogramMatching=false\nClampOOG=false\nCurveMode=Standard\nCurve=0;\nCurve2=0;\n"
        << "[HLRecovery]\nEnabled=" << (method.highlight.empty() ? "false" : "true")
        << "\nMethod=" << (method.highlight.empty() ? "Blend" : method.highlight) << "\n"
        << "[White Balance]\nEnabled=true\nSetting=Camera\n"
        << "[Sharpening]\nEnabled=false\n[SharpenEdge]\nEnabled=false\n[SharpenMicro]\nEnabled=false\n"
        << "[Directional Pyramid Denoising]\nEnabled=false\n[Impulse Denoising]\nEnabled=false\n"
        << "[Defringing]\nEnabled=false\n[Vibrance]\nEnabled=false\n[Color appearance]\nEnabled=false\n"
        << "[Luminance Curve]\nEnabled=false\n[LensProfile]\nLcMode=none\n"
        << "[Color Management]\nInputProfile=(none)\nToneCurve=false\nApplyLookTable=false\nApplyBaselineExposureOffset=false\n"
        << "ApplyHueSatMap=false\nWorkingProfile=sRGB\nWorkingTRC=none\nOutputProfile=RTv4_sRGB\nOutputProfileIntent=Relative\n"
        << "OutputBPC=false\n"
        << "[RAW]\nDarkFrameAuto=false\nFlatFieldAutoSelect=false\nCA=false\nCAAvoidColourshift=false\nHotPixelFilter=false\n"
        << "DeadPixelFilter=false\nHotDeadPixelThresh=100\nPreExposure=1\n"
        << "[RAW Bayer]\nMethod=" << method.demosaic << "\nBorder=4\nImageNum=1\nCcSteps=0\nPreBlack0=0\nPreBlack1=0\n"
        << "PreBlack2=0\nPreBlack3=0\nPreTwoGreen=true\nLineDenoise=0\nGreenEqThreshold=0\nDCBIterations=2\nDCBEnhance=true\n"
        << "LMMSEIterations=2\nDualDemosaicAutoContrast=false\nDualDemosaicContrast=0\nPixelShiftEnabled=false\n"
        << "PDAFLinesFilter=false\n";
    // Its command line reads only the file browser's parsed extensions, which lack .ari by default.
    if (!writeText(profile, pp3.str()) ||
        !writeText(config / "options", "[File Browser]\nParseExtensions=ari;dng;\nParseExtensionsEnabled=1;1;\n"))
        return false;
    const fs::path& raw = input.dng;  // the .ari loads too, but without a white balance of its own
    // The assignment in front of the command sets the variable for this one process. The input
    // must come last, since rawtherapee-cli takes what follows -c as files to develop.
    const std::string command = "RT_SETTINGS=" + quoted(config) + " rawtherapee-cli -q -Y -b32 -t -p " + quoted(profile) +
                                " -o " + quoted(tif) + " -c " + quoted(raw);
    Rgb cropped;
    if (!run(command) || !readTiffRgb(tif, cropped)) return false;
    // It leaves out the demosaic's border, the same on every side: put the frame back in place
    // (the checks leave a wider border out), the edge pixels repeated outwards.
    const int bx = (input.width - cropped.width) / 2, by = (input.height - cropped.height) / 2;
    // Accepts just a border that is equal on opposite sides. For a frame 64 wide, a result of 56
    // gives bx = 4 and 56 + 8 = 64; a result of 57 gives bx = 3 and 57 + 6 = 63, so it is refused.
    // One of 65 gives bx = 0, as the division rounds towards zero, and the sum catches what the
    // sign test misses.
    if (bx < 0 || by < 0 || cropped.width + 2 * bx != input.width || cropped.height + 2 * by != input.height) return false;
    out.width = input.width;
    out.height = input.height;
    out.v.resize(std::size_t(out.width) * out.height * 3);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            // With bx = 4 and a cropped width of 56, column 0 asks for -4 and gets 0, column 10
            // gets 6, and column 63 asks for 59 and gets 55.
            const float* from = cropped.at(std::clamp(x - bx, 0, cropped.width - 1), std::clamp(y - by, 0, cropped.height - 1));
            // The profile asks for sRGB output, so the curve is undone here to give linear values
            // like those of the other two tools.
            for (int c = 0; c < 3; ++c) out.at(x, y)[c] = srgbDecode(from[c]);
        }
    return true;
}

} // namespace

// The name doubles as the program looked up in the search path, so it must be the executable's own
// name. With no default case, a compiler can warn when a new enumerator is not handled.
const char* toolName(PeerTool tool)
{
    switch (tool) {
    case PeerTool::DcrawEmu: return "dcraw_emu";
    case PeerTool::Darktable: return "darktable-cli";
    case PeerTool::RawTherapee: return "rawtherapee-cli";
    }
    return "";
}

std::vector<PeerMethod> installedPeers(std::vector<PeerMethod> methods)
{
    std::vector<std::pair<PeerTool, bool>> known;  // each tool looked for once
    const auto installed = [&](PeerTool tool) {
        // A linear search is enough for a handful of tools. The answer is remembered for absent
        // tools too, which is what limits the message to one per tool.
        for (const auto& [t, there] : known)
            if (t == tool) return there;
        // command -v is built into the shell and exits non-zero when the name cannot be resolved,
        // so the tool itself is not started.
        const bool there = run(std::string("command -v ") + toolName(tool));
        if (!there) std::fprintf(stderr, "%s is not installed, its methods left out (bench/install-peers.sh)\n", toolName(tool));
        known.emplace_back(tool, there);
        return there;
    };
    // The survivors keep their order, so tables built from the result follow the order of the list
    // passed in.
    std::erase_if(methods, [&](const PeerMethod& m) { return !installed(m.tool); });
    return methods;
}

// The fields of input are set before anything is written, so after a false return they may name
// files that are absent or incomplete. The gains are divided by below and must not be zero.
bool writePeerInputs(const fs::path& work, const std::string& name, const std::vector<std::uint8_t>& ari,
                     const std::vector<std::uint16_t>& mosaic, int width, int height, std::array<float, 3> gains,
                     PeerInput& input)
{
    input.ari = work / (name + ".ari");
    input.dng = work / (name + ".dng");
    input.width = width;
    input.height = height;
    input.gains = gains;
    // The neutral is what a white object reads in the raw samples, hence the reciprocal of the
    // gains: 2, 1 and 1.6 become 0.5, 1 and 0.625. If the .ari cannot be written, the DNG is not
    // attempted.
    return writeBytes(input.ari, ari.data(), ari.size()) &&
           writeCfaDng(input.dng, width, height, mosaic, 4095, {1 / gains[0], 1 / gains[1], 1 / gains[2]});
}

// The process id keeps programs running side by side apart. Within one process the same prefix
// names the same folder, so use a prefix for one live object at a time.
WorkFolder::WorkFolder(const std::string& prefix)
    : path_(fs::temp_directory_path() / (prefix + "-" + std::to_string(::getpid())))
{
    // An existing folder is accepted as it is; a real failure throws, and the destructor then does
    // not run.
    fs::create_directories(path_);
}

WorkFolder::~WorkFolder()
{
    std::error_code ignored;
    // The overload with an error code is needed because an exception leaving a destructor ends the
    // program; a folder that cannot be removed is left behind silently.
    if (!std::getenv("BENCH_PEERS_VERBOSE")) fs::remove_all(path_, ignored);
}

// The dcraw_emu runner takes no work folder, since its output lands beside the .ari. A true result
// means that the command succeeded and its image could be read; comparing the size with the truth
// is left to the caller, except that the RawTherapee runner restores the input's size.
bool runPeer(const PeerMethod& method, const PeerInput& input, const fs::path& work, Rgb& out)
{
    switch (method.tool) {
    case PeerTool::DcrawEmu: return runDcrawEmu(method, input, out);
    case PeerTool::Darktable: return runDarktable(method, input, work, out);
    case PeerTool::RawTherapee: return runRawTherapee(method, input, work, out);
    }
    return false;
}

// The third field is text in the form the runner needs: a -q number for dcraw_emu, a decimal
// number for darktable that is parsed again for the history, and a method name copied into the
// profile for RawTherapee. The empty fourth field selects each runner's default of no
// reconstruction.
std::vector<PeerMethod> demosaicPeers()
{
    using T = PeerTool;
    // darktable's method numbers: PPG 0, AMaZE 1, RCD 5, LMMSE 6 (refinement in the high 16 bits).
    return {{T::DcrawEmu, "dcraw_emu -q 0 (bilinear)", "0", ""}, {T::DcrawEmu, "dcraw_emu -q 1 (VNG)", "1", ""},
            {T::DcrawEmu, "dcraw_emu -q 2 (PPG)", "2", ""},      {T::DcrawEmu, "dcraw_emu -q 3 (AHD)", "3", ""},
            {T::DcrawEmu, "dcraw_emu -q 4 (DCB)", "4", ""},      {T::DcrawEmu, "dcraw_emu -q 11 (DHT)", "11", ""},
            {T::DcrawEmu, "dcraw_emu -q 12 (AAHD)", "12", ""},   {T::Darktable, "darktable LMMSE refine 0", "6", ""},
            {T::Darktable, "darktable LMMSE refine 1", std::to_string(6 | 1 << 16), ""},
            {T::Darktable, "darktable RCD", "5", ""},            {T::Darktable, "darktable AMaZE", "1", ""},
            {T::Darktable, "darktable PPG", "0", ""},            {T::RawTherapee, "RawTherapee AMaZE", "amaze", ""},
            {T::RawTherapee, "RawTherapee RCD", "rcd", ""},      {T::RawTherapee, "RawTherapee LMMSE", "lmmse", ""},
            {T::RawTherapee, "RawTherapee DCB", "dcb", ""}};
}

// The demosaic stays fixed within a tool, so differences between its rows come from the highlight
// mode alone. Clipping is spelled "0" here, which gives the same command or history as an empty
// string. RawTherapee has no clipping row, since any text in its last field turns recovery on.
std::vector<PeerMethod> highlightPeers()
{
    using T = PeerTool;
    // darktable's highlight modes: clip 0, LCh 1, segmentation 4, inpaint opposed 5.
    // RawTherapee 5.9 has no inpaint opposed ("Coloropp" came later).
    return {{T::DcrawEmu, "dcraw_emu -H 0 (clip)", "3", "0"},      {T::DcrawEmu, "dcraw_emu -H 2 (blend)", "3", "2"},
            {T::DcrawEmu, "dcraw_emu -H 5 (rebuild)", "3", "5"},   {T::Darktable, "darktable clip highlights", "5", "0"},
            {T::Darktable, "darktable reconstruct in LCh", "5", "1"},
            {T::Darktable, "darktable inpaint opposed", "5", "5"},
            {T::Darktable, "darktable segmentation based", "5", "4"},
            {T::RawTherapee, "RawTherapee Blend", "amaze", "Blend"},
            {T::RawTherapee, "RawTherapee Color propagation", "amaze", "Color"},
            {T::RawTherapee, "RawTherapee Luminance recovery", "amaze", "Luminance"}};
}

} // namespace bench
