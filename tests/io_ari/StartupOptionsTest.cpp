// IOARI_ARGS: each case makes a reader through the dlopened plug-in in a child process with the
// variable set, and compares everything the child prints (the plug-in's own lines, then what the
// host interface shows of the reader) exactly. The record fields a host cannot read (the decoder's
// debayer number, the down-scale number, the thread count) are checked in process for the same
// cases, on the reader linked from io_ari_core given the same options.
#include <cstdlib>
#include <limits>
#include <optional>
#include <sstream>

#include <boost/thread/thread.hpp>

#include "KelFB/StreamingFrameBufferIO.h"
#include "PluginFixture.h"
#include "IOari.h"
#include "StartupOptions.h"

namespace ioari::test {
namespace {

// The defaults are those of a reader created with no options, and a case changes just the fields
// its options affect. Expected and actual states are both turned into text by the same two
// methods, so a field missing from both texts is not checked at all.
struct ReaderState {
    std::string debayer = "ADA_5_SW";
    int sdkDebayerMode = 5;
    std::string colorspace = "LogC_WideGamut";
    std::string downScaleMode;  // the name; unset (139, chosen from the file) has none
    int downScaleModeNumber = 139;
    // Held as text so that NaN can be compared: "nan" equals "nan", while the number would differ
    // from itself.
    std::string anamorphFactor = "0";
    int sharpness = -999;
    int proxyFactor = -1;
    int iso = 0;
    int colorimetric = 0;
    // The default depends on the machine running the test, so it is computed with the reader's own
    // function instead of being written as a number.
    int threads = KelFB::IOari::automaticThreads(boost::thread::hardware_concurrency());
    int ioMethod = 0;
    // Unsigned and 64 bits wide, so that the case with --ioSize=-1 can expect the largest value of
    // the type.
    std::uint64_t ioSize = 61440;
    int ioMaxAsync = 16;
    std::string downsamplingFactor = "0";  // the base's double setting, reached by --downfactor

    // What a host can read back.
    std::string line() const
    {
        // The child prints this same text, so the format may change freely as long as it stays on
        // one line: the test compares the output line by line.
        std::ostringstream out;
        out << "debayer=" << debayer << " colorspace=" << colorspace << " downScaleMode=" << downScaleMode
            << " anamorphFactor=" << anamorphFactor << " sharpness=" << sharpness << " proxyFactor=" << proxyFactor
            << " iso=" << iso << " colorimetric=" << colorimetric << " io=" << ioMethod << "," << ioSize << ","
            << ioMaxAsync << " downsamplingFactor=" << downsamplingFactor;
        return out.str();
    }
    // What only the settings record holds.
    std::string recordLine() const
    {
        // These three values are compared in process by recordAfter(), since line() leaves them
        // out.
        return "sdk=" + std::to_string(sdkDebayerMode) + " downScaleMode=" + std::to_string(downScaleModeNumber) +
               " threads=" + std::to_string(threads);
    }
};

std::string doubleText(double value)
{
    std::ostringstream out;
    out.precision(17);
    out << value;
    return out.str();
}

// Reads the state back through the host interface. The three record fields keep their defaults in
// this object, which does no harm because line() does not print them.
std::string describe(KelFB::FrameBufferIO& reader)
{
    // The I/O values are read through accessors of the streaming base, so the reader must derive
    // from it; otherwise this cast throws and the child prints no summary.
    const auto& streaming = dynamic_cast<KelFB::StreamingFrameBufferIO&>(reader);
    ReaderState state;
    state.debayer = reader.getStringAttribute("debayer");
    state.colorspace = reader.getStringAttribute("colorspace");
    state.downScaleMode = reader.getStringAttribute("downScaleMode");
    state.anamorphFactor = doubleText(reader.getDoubleAttribute("anamorphFactor"));
    state.sharpness = reader.getIntAttribute("sharpness");
    state.proxyFactor = reader.getIntAttribute("proxyFactor");
    state.iso = reader.getIntAttribute("iso");
    state.colorimetric = reader.getIntAttribute("enableColorimetricMode");
    state.ioMethod = streaming.ioMethod();
    state.ioSize = streaming.ioSize();
    state.ioMaxAsync = streaming.ioMaxAsync();
    state.downsamplingFactor = doubleText(reader.getDoubleAttribute("downsamplingFactor"));
    return state.line();
}

// The record of an in-process reader given the options parsed from `args`, as create() gives them.
std::string recordAfter(const std::optional<std::string>& args)
{
    // Declared first, so that both captures are active while the options are parsed and applied,
    // and the messages of the failing cases stay out of the test's own output.
    CapturedFd out(1), err(2);  // the lines are the plug-in test's to check
    // An unset variable is passed as a null pointer and an empty one as "", the same two forms
    // getenv gives, so both cases are exercised.
    const StartupOptions options = parseStartupOptions(args ? args->c_str() : nullptr);
    // The I/O arguments are fixed at the defaults of ReaderState. Parsed I/O options play no part
    // here, and recordLine() does not show them.
    KelFB::IOari reader(KelFB::StreamingFrameBufferIO::IOType(0), 61440, 16);
    applyStartupOptions(reader, options);
    ReaderState state;
    state.sdkDebayerMode = reader.settings().sdkDebayerMode;
    state.downScaleModeNumber = reader.settings().downScaleMode;
    state.threads = reader.threads();
    return state.recordLine();
}

// The environment is changed inside the child alone, so one case cannot leak its variable into the
// next or into the test process.
ChildOutput createWith(const std::optional<std::string>& args)
{
    return runInChild([&] {
        // Both branches are needed because the child inherits the parent's environment: the 1
        // overwrites a value already there, and unsetenv makes the unset case true even if the
        // caller had the variable set.
        if (args)
            setenv("IOARI_ARGS", args->c_str(), 1);
        else
            unsetenv("IOARI_ARGS");
        // The variable has to be in place before create(), since its options are used while the
        // reader is being made.
        const auto reader = Plugin::instance().create();
        std::cout << describe(*reader) << std::endl;
    });
}

// These texts must match the plug-in's output exactly. A case that uses the deprecated trio
// expects the squeeze warning first and the crispness warning second, whatever the order of the
// options in the string.
const char* const squeezeWarning = "DEPRECATION WARNING io_ari: Use option 'anamorphFactor' instead of 'downsamplingSqueeze'.";
const char* const crispnessWarning = "DEPRECATION WARNING io_ari: Use option 'sharpness' instead of 'downsamplingCrispness'.";

struct StartupCase {
    const char* title;
    std::optional<std::string> args;
    // Applied to a fresh ReaderState, so a case lists just the differences and an empty change
    // means that the defaults survive.
    std::function<void(ReaderState&)> change;  // from the defaults
    std::vector<std::string> errorLines;       // stdout before the summary
    std::vector<std::string> stderrLines;
};

// One table serves both tests below, so each case is checked through the host interface and in the
// settings record. A rejected string expects the defaults even for its valid parts: "--iso=800
// --sharpness=abc" leaves iso at 0.
std::vector<StartupCase> startupCases()
{
    const auto none = [](ReaderState&) {};
    return {
        {"unset", std::nullopt, none, {}, {}},
        {"empty", "", none, {}, {}},
        {"only spaces", "   ", none, {}, {}},
        {"two options, two spaces apart", "--threads=4  --iso 800",
         [](ReaderState& s) { s.threads = 4; s.iso = 800; }, {}, {}},
        {"leading and trailing space", " --iso=800 ", [](ReaderState& s) { s.iso = 800; }, {}, {}},
        {"sharpness 0 is not pushed", "--sharpness=0", none, {}, {}},
        {"negative sharpness is not pushed", "--sharpness=-5", none, {}, {}},
        {"sharpness above 0 is pushed", "--sharpness=7", [](ReaderState& s) { s.sharpness = 7; }, {}, {}},
        {"proxy factor is clamped by the reader", "--proxyfactor=-2", [](ReaderState& s) { s.proxyFactor = 0; }, {}, {}},
        {"proxy factor above the range", "--proxyfactor=9", [](ReaderState& s) { s.proxyFactor = 3; }, {}, {}},
        {"the deprecated trio", "--downfactor=2 --downsqueeze=1.3 --downcrispness=5",
         [](ReaderState& s) {
             // The option value is parsed as a float and then widened, so the expected text is
             // that of 1.3f, 1.2999999523162842.
             s.anamorphFactor = doubleText(static_cast<double>(1.3f));
             s.sharpness = 5;
             s.downsamplingFactor = "2";
         },
         {}, {squeezeWarning, crispnessWarning}},
        {"the trio is all or nothing", "--downfactor=2 --downsqueeze=1.3", none, {}, {}},
        {"the trio without its factor", "--downsqueeze=1.3 --downcrispness=5", none, {}, {}},
        {"new names win over the trio", "--downsqueeze=1.3 --downfactor=2 --downcrispness=5 --anamorphFactor=2",
         [](ReaderState& s) {
             // The new option replaces the squeeze of 1.3 with 2, but sharpness still comes from
             // the trio because no --sharpness is given. Both warnings are expected even though
             // one of the old values does not last.
             s.anamorphFactor = "2";
             s.sharpness = 5;
             s.downsamplingFactor = "2";
         },
         {}, {squeezeWarning, crispnessWarning}},
        {"fast debayer keeps the decoder method", "--debayer=fast", [](ReaderState& s) { s.debayer = "fast"; }, {}, {}},
        {"crossed debayer numbers", "--debayer=ADA_3", [](ReaderState& s) { s.debayer = "ADA_3_SW"; s.sdkDebayerMode = 3; }, {}, {}},
        {"an unknown debayer name is ignored", "--debayer=bilinear", none, {}, {}},
        {"names of the three string settings", "--colorspace=ACES --downScaleMode=NATIVE_2880PX --enableColorimetricMode=-3",
         [](ReaderState& s) {
             // The option's name and the reader's name differ here: ACES reads back as
             // SceneLinear_Aces. The scale mode keeps its name and is also stored as number 1,
             // which only the record test sees. The flag turns -3 into 1.
             s.colorspace = "SceneLinear_Aces";
             s.downScaleMode = "NATIVE_2880PX";
             s.downScaleModeNumber = 1;
             s.colorimetric = 1;
         },
         {}, {}},
        {"NaN passes the not-0 test", "--anamorphFactor=nan", [](ReaderState& s) { s.anamorphFactor = "nan"; }, {}, {}},
        {"threads -1 is automatic", "--threads=-1", none, {}, {}},
        {"threads -2 is stored", "--threads=-2", [](ReaderState& s) { s.threads = -2; }, {}, {}},
        {"the I/O options go to the constructor", "--ioMethod=2 --ioSize=1000 --ioMaxAsync=4",
         [](ReaderState& s) {
             s.ioMethod = 2;
             s.ioSize = 1000;
             s.ioMaxAsync = 4;
         },
         {}, {}},
        {"a negative I/O size wraps to 64 bits", "--ioSize=-1",
         [](ReaderState& s) { s.ioSize = std::numeric_limits<std::uint64_t>::max(); }, {}, {}},
        {"an unknown option drops the whole parse", "--bogus=1 --iso=800", none,
         {"ERROR: IOARI_ARGS: unrecognised option '--bogus=1'", "ERROR: IOARI_ARGS = \"--bogus=1 --iso=800\""}, {}},
        {"a value that is not a number", "--iso=800 --sharpness=abc", none,
         {"ERROR: IOARI_ARGS: the argument ('abc') for option '--sharpness' is invalid",
          "ERROR: IOARI_ARGS = \"--iso=800 --sharpness=abc\""},
         {}},
        {"a missing value", "--iso", none,
         {"ERROR: IOARI_ARGS: the required argument for option '--iso' is missing", "ERROR: IOARI_ARGS = \"--iso\""}, {}},
        {"a tab does not separate", "--threads=4\t--iso=800", none,
         {"ERROR: IOARI_ARGS: the argument ('4\t--iso=800') for option '--threads' is invalid",
          "ERROR: IOARI_ARGS = \"--threads=4\t--iso=800\""},
         {}},
        {"a single dash is no long option", "-iso=800", none,
         {"ERROR: IOARI_ARGS: unrecognised option '-iso=800'", "ERROR: IOARI_ARGS = \"-iso=800\""}, {}},
    };
}

TEST(StartupOptions, EachCaseGivesExactlyItsLinesAndSettings)
{
    // A new expected state is built for each case, so changes do not add up from one to the next.
    for (const auto& c : startupCases()) {
        SCOPED_TRACE(c.title);
        ReaderState expected;
        c.change(expected);
        std::vector<std::string> out = c.errorLines;
        // The summary is expected after the error lines in every case, because a string that fails
        // to parse still yields a working reader.
        out.push_back(expected.line());
        const ChildOutput child = createWith(c.args);
        // Status 0 is required for the failing strings as well: bad options are reported, but they
        // do not end the process.
        EXPECT_EQ(child.status, 0);
        EXPECT_EQ(child.out, out);
        EXPECT_EQ(child.err, c.stderrLines);
    }
}

TEST(StartupOptions, EachCaseGivesItsRecordFields)
{
    for (const auto& c : startupCases()) {
        ReaderState expected;
        c.change(expected);
        // The title is attached to the failure message because the compared text alone does not
        // tell which case went wrong.
        EXPECT_EQ(recordAfter(c.args), expected.recordLine()) << c.title;
    }
}

} // namespace
} // namespace ioari::test
