// ari::MovieEncoder through the real ari_ffmpeg.so: synthetic frames encoded into a temporary
// file, read back by FFmpeg's own ffprobe and ffmpeg.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "CapturedChild.h"
#include "FileContents.h"
#include "movie/MovieEncoder.h"
#include "movie/MovieFormat.h"
#include "RunProgram.h"
#include "TempFolder.h"

namespace {

using ari::MovieCodec;
using ari::MovieContainer;
using ari::MovieSettings;

// Colour bars over the top half, a grey ramp under them, moved along by `shift` pixels.
std::vector<std::uint16_t> barsAndRamp(int width, int height, int shift = 0)
{
    // Red, green and blue switched on or off for white, yellow, cyan, green, magenta, red and
    // blue, from left to right.
    static const int bars[7][3] = {{1, 1, 1}, {1, 1, 0}, {0, 1, 1}, {0, 1, 0}, {1, 0, 1}, {1, 0, 0}, {0, 0, 1}};
    std::vector<std::uint16_t> rgb(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Three interleaved samples per pixel, rows packed without padding. The cast comes
            // before the product so the index is worked out in std::size_t rather than int.
            std::uint16_t* pixel = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
            // The pattern wraps round: at width 320 and shift 2, pixel 319 shows column 1.
            const int column = (x + shift) % width;
            for (int c = 0; c < 3; ++c) {
                // The integer division gives a bar index of 0 to 6: at width 320, column 45 gives
                // 315 / 320 = 0, column 46 gives 1 and column 319 gives 6. A lit channel is 49151,
                // which is 75 % of full scale. The ramp runs from 0 in column 0 to exactly 65535
                // in the last column, so the width must be at least 2.
                pixel[c] = y < height / 2 ? static_cast<std::uint16_t>(bars[column * 7 / width][c] * 0.75 * 65535)
                                          : static_cast<std::uint16_t>(65535.0 * column / (width - 1));
            }
        }
    }
    return rgb;
}

// The baseline the tests start from and then change. The expectations in the read-back test repeat
// these values as literals, so a change here has to be made there too. The size is even both ways,
// as the 4:2:0 codecs need, and above the 256x120 that DNxHR asks for; the refusal cases count on
// that, since each breaks one thing in otherwise accepted settings.
MovieSettings settingsFor(MovieContainer container, MovieCodec codec)
{
    MovieSettings settings;
    settings.container = container;
    settings.codec = codec;
    settings.width = 320;
    settings.height = 180;
    settings.rateNumerator = 24000;
    settings.rateDenominator = 1001;
    settings.timeCode = "01:02:03:04";
    settings.color = {ari::VideoPrimaries::Bt709, ari::VideoTransfer::Bt709, ari::VideoMatrix::Bt709};
    settings.title = "A001C003";
    settings.threads = 4;
    return settings;
}

class MovieEncoderTest : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite creates an encoder. The last argument makes
    // the build's path replace a value already in the environment.
    static void SetUpTestSuite() { setenv("ARI_FFMPEG_MODULE", ARI_FFMPEG_MODULE_PATH, 1); }

    // Encodes `frames` frames into a new file of the folder and returns its path.
    std::string encode(const MovieSettings& settings, int frames, const std::string& name)
    {
        const std::string path = folder.file(name);
        // O_EXCL makes the open fail when the name exists, so a test that uses a name twice has to
        // remove the file in between.
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        // A non-fatal check, because GoogleTest's ASSERT macros return without a value and cannot
        // be used in a function that returns a string.
        EXPECT_GE(fd, 0) << path;
        // The encoder lives inside this block, so it is destroyed before the descriptor is closed,
        // on success and on failure alike. The exception is passed on because the refusal tests
        // read its message.
        try {
            ari::MovieEncoder encoder(settings, fd);
            // The frame number is the shift, so successive frames differ and frame 0 equals
            // barsAndRamp() with its default shift, which the PSNR test relies on.
            for (int frame = 0; frame < frames; ++frame) encoder.write(barsAndRamp(settings.width, settings.height, frame));
            encoder.finish();
            EXPECT_EQ(encoder.framesWritten(), frames);
        } catch (...) {
            ::close(fd);
            throw;
        }
        ::close(fd);
        return path;
    }

    // GoogleTest builds a new fixture for each test, so file names need to be unique only within
    // one test.
    testsupport::TempFolder folder;
};

// ffprobe's flat output as name → value, quotes taken off.
std::map<std::string, std::string> probe(const std::string& path)
{
    // With -count_frames ffprobe decodes the streams and reports nb_read_frames, so the frame
    // count comes from frames actually read rather than from the container's header. A line of
    // flat output looks like streams.stream.0.width=320, with text values in quotes.
    const auto result = testsupport::runProgram(
        {"ffprobe", "-v", "error", "-show_streams", "-show_format", "-count_frames", "-of", "flat", path});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    std::map<std::string, std::string> fields;
    for (const std::string& line : result.outLines()) {
        // Split at the first equals sign; later ones stay in the value.
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        std::string value = line.substr(equals + 1);
        // The length check keeps a lone quote character from being taken as both the opening and
        // the closing one.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        fields[line.substr(0, equals)] = value;
    }
    return fields;
}

// What ffprobe should report for a movie encoded with one codec.
struct CodecReadBack {
    MovieCodec codec;
    const char* codecName;  // as ffprobe names them
    const char* profile;
    const char* pixelFormat;
};

// The table is static, so the returned reference stays valid after the call. A codec without a row
// throws, which fails the read-back test as soon as movieCodecsOf() offers a codec that was not
// added here.
const CodecReadBack& readBackOf(MovieCodec codec)
{
    static const std::vector<CodecReadBack> table = {
        {MovieCodec::ProresLt, "prores", "LT", "yuv422p10le"},
        {MovieCodec::Prores, "prores", "Standard", "yuv422p10le"},
        {MovieCodec::ProresHq, "prores", "HQ", "yuv422p10le"},
        {MovieCodec::Prores4444, "prores", "4444", "yuv444p12le"},  // as FFmpeg decodes it
        {MovieCodec::DnxhrLb, "dnxhd", "DNXHR LB", "yuv422p"},
        {MovieCodec::DnxhrSq, "dnxhd", "DNXHR SQ", "yuv422p"},
        {MovieCodec::DnxhrHq, "dnxhd", "DNXHR HQ", "yuv422p"},
        {MovieCodec::DnxhrHqx, "dnxhd", "DNXHR HQX", "yuv422p10le"},
        {MovieCodec::Dnxhr444, "dnxhd", "DNXHR 444", "yuv444p10le"},
        {MovieCodec::H264, "h264", "High", "yuv420p"},
        {MovieCodec::H265, "hevc", "Main 10", "yuv420p10le"},
    };
    for (const auto& entry : table)
        if (entry.codec == codec) return entry;
    throw std::logic_error("no read-back entry");
}

const char* containerName(MovieContainer container)
{
    switch (container) {
    case MovieContainer::Mov: return "mov";
    case MovieContainer::Mxf: return "mxf";
    case MovieContainer::Mp4: return "mp4";
    }
    // Reached only by a value that has no case above.
    return "";
}

// A missing field becomes "(none)", so the comparison fails with a readable message.
std::string field(const std::map<std::string, std::string>& fields, const std::string& name)
{
    const auto it = fields.find(name);
    return it == fields.end() ? "(none)" : it->second;
}

// The time code where ffprobe shows it: on the video stream (QuickTime) or the format (MXF).
std::string timeCodeOf(const std::map<std::string, std::string>& fields)
{
    for (const char* name : {"streams.stream.0.tags.timecode", "format.tags.timecode"}) {
        const auto it = fields.find(name);
        if (it != fields.end()) return it->second;
    }
    // No time code in either place: the empty string fails the comparison with the expected code.
    return "";
}

TEST_F(MovieEncoderTest, EveryContainerAndCodecReadsBackWithItsStreamFacts)
{
    for (const MovieContainer container : {MovieContainer::Mov, MovieContainer::Mxf, MovieContainer::Mp4}) {
        // The codecs come from the library's own list, so a newly offered pair is tested without a
        // change to this loop. Codec and container together make the file name, which keeps it
        // unique within the folder.
        for (const MovieCodec codec : ari::movieCodecsOf(container)) {
            const std::string name = std::string(ari::movieCodecName(codec)) + "." + containerName(container);
            SCOPED_TRACE(name);
            const auto fields = probe(encode(settingsFor(container, codec), 3, name));
            const CodecReadBack& expected = readBackOf(codec);
            EXPECT_EQ(field(fields, "streams.stream.0.codec_name"), expected.codecName);
            EXPECT_EQ(field(fields, "streams.stream.0.profile"), expected.profile);
            EXPECT_EQ(field(fields, "streams.stream.0.pix_fmt"), expected.pixelFormat);
            EXPECT_EQ(field(fields, "streams.stream.0.width"), "320");
            EXPECT_EQ(field(fields, "streams.stream.0.height"), "180");
            EXPECT_EQ(field(fields, "streams.stream.0.nb_read_frames"), "3");
            EXPECT_EQ(field(fields, "streams.stream.0.r_frame_rate"), "24000/1001");
            // FFmpeg's MXF reader works out no average rate for ProRes (0/0); the rate is in r_frame_rate.
            const bool proresInMxf = container == MovieContainer::Mxf && expected.codecName == std::string("prores");
            // The flag compares through a std::string because codecName is a C string, and == on
            // two of those would compare addresses.
            if (!proresInMxf) {
                EXPECT_EQ(field(fields, "streams.stream.0.avg_frame_rate"), "24000/1001");
            }
            // "tv" is the limited range, although the frames handed in use the full 0..65535.
            EXPECT_EQ(field(fields, "streams.stream.0.color_range"), "tv");
            EXPECT_EQ(field(fields, "streams.stream.0.color_space"), "bt709");
            EXPECT_EQ(field(fields, "streams.stream.0.color_transfer"), "bt709");
            EXPECT_EQ(field(fields, "streams.stream.0.color_primaries"), "bt709");
            EXPECT_EQ(timeCodeOf(fields), "01:02:03:04");
            if (container != MovieContainer::Mxf) {  // QuickTime's time code track
                EXPECT_EQ(field(fields, "streams.stream.1.codec_tag_string"), "tmcd");
            }
            if (container != MovieContainer::Mxf) {  // FFmpeg's MXF writer keeps no title
                EXPECT_EQ(field(fields, "format.tags.title"), "A001C003");
            }
        }
    }
}

TEST_F(MovieEncoderTest, ProresInQuickTimeCarriesItsProfileTag)
{
    // The codec name is "prores" for all four, so the tag is what tells them apart here. It also
    // serves as the file name.
    const std::map<MovieCodec, std::string> tags = {{MovieCodec::ProresLt, "apcs"}, {MovieCodec::Prores, "apcn"},
                                                    {MovieCodec::ProresHq, "apch"}, {MovieCodec::Prores4444, "ap4h"}};
    for (const auto& [codec, tag] : tags) {
        const auto fields = probe(encode(settingsFor(MovieContainer::Mov, codec), 1, tag + ".mov"));
        EXPECT_EQ(field(fields, "streams.stream.0.codec_tag_string"), tag);
    }
}

TEST_F(MovieEncoderTest, RatesTimeCodesAndUnspecifiedColourGoInAsGiven)
{
    struct Case {
        MovieContainer container;
        MovieCodec codec;
        int numerator, denominator;
        const char* timeCode;
        const char* rate;
    };
    // A semicolon before the frame number is the drop-frame notation used with 30000/1001; it has
    // to come back as a semicolon, from both containers.
    const Case cases[] = {
        {MovieContainer::Mov, MovieCodec::ProresHq, 25, 1, "10:00:00:24", "25/1"},
        {MovieContainer::Mxf, MovieCodec::DnxhrHqx, 25, 1, "23:59:59:00", "25/1"},
        {MovieContainer::Mov, MovieCodec::ProresHq, 30000, 1001, "01:00:00;02", "30000/1001"},
        {MovieContainer::Mxf, MovieCodec::DnxhrHqx, 30000, 1001, "01:00:00;02", "30000/1001"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.timeCode);
        MovieSettings settings = settingsFor(each.container, each.codec);
        settings.rateNumerator = each.numerator;
        settings.rateDenominator = each.denominator;
        settings.timeCode = each.timeCode;
        settings.color = {};  // a log picture: nothing claimed but the matrix it was converted with
        const auto fields = probe(encode(settings, 2, std::string("rate.") + containerName(each.container)));
        EXPECT_EQ(field(fields, "streams.stream.0.r_frame_rate"), each.rate);
        EXPECT_EQ(timeCodeOf(fields), each.timeCode);
        EXPECT_EQ(field(fields, "streams.stream.0.color_transfer"), "unknown");
        EXPECT_EQ(field(fields, "streams.stream.0.color_primaries"), "unknown");
        // Two cases share each container and so the same file name; without the removal the second
        // open would fail on O_EXCL.
        std::remove(folder.file(std::string("rate.") + containerName(each.container)).c_str());
    }
}

TEST_F(MovieEncoderTest, RefusedSettingsSayWhy)
{
    struct Case {
        const char* what;
        MovieSettings settings;
        const char* reason;
    };
    std::vector<Case> cases;
    // Takes the baseline for the pair, applies one change and stores the result. `change` is auto
    // because every lambda has its own type. `reason` is only a part of the expected message, so
    // the rest of the wording may vary.
    auto add = [&](const char* what, MovieContainer container, MovieCodec codec, auto change, const char* reason) {
        MovieSettings settings = settingsFor(container, codec);
        change(settings);
        cases.push_back({what, settings, reason});
    };
    // For the cases where the pair of container and codec is itself the reason for the refusal.
    const auto same = [](MovieSettings&) {};
    add("ProRes in MP4", MovieContainer::Mp4, MovieCodec::ProresHq, same, "cannot hold prores_hq");
    add("H.265 in MXF", MovieContainer::Mxf, MovieCodec::H265, same, "cannot hold h265");
    add("an odd size for 4:2:0", MovieContainer::Mp4, MovieCodec::H264,
        [](MovieSettings& s) { s.width = 321; }, "divisible by 2");
    add("an odd height for H.265", MovieContainer::Mp4, MovieCodec::H265,
        [](MovieSettings& s) { s.height = 181; }, "divisible by 2, not 320x181");
    // FFmpeg logs the cause first, then "ff_frame_thread_encoder_init failed".
    add("DNxHR under its smallest frame", MovieContainer::Mxf, MovieCodec::DnxhrHq,
        [](MovieSettings& s) { s.width = 254; }, "at least 256x120");
    add("a quality for ProRes", MovieContainer::Mov, MovieCodec::ProresHq,
        [](MovieSettings& s) { s.quality = 10; }, "prores_hq takes no quality");
    add("a bit rate for DNxHR", MovieContainer::Mxf, MovieCodec::DnxhrHqx,
        [](MovieSettings& s) { s.bitrate = 100000000; }, "dnxhr_hqx takes no bit rate");
    // One past the upper end of the accepted range.
    add("a CRF past 51", MovieContainer::Mp4, MovieCodec::H264, [](MovieSettings& s) { s.quality = 52; }, "0..51");
    add("no frame rate", MovieContainer::Mov, MovieCodec::ProresHq,
        [](MovieSettings& s) { s.rateNumerator = 0; }, "frame rate");
    // The rate is barely above one frame per second; it is the two terms that are huge. Being
    // consecutive integers they share no factor, so the fraction cannot be reduced to smaller
    // ones.
    add("a frame rate near 2^31, which QuickTime's time code track cannot take", MovieContainer::Mov,
        MovieCodec::ProresHq, [](MovieSettings& s) { s.rateNumerator = 2147483647, s.rateDenominator = 2147483646; },
        "frame rate 2147483647/2147483646");
    // Two fields where a time code has four.
    add("a broken time code", MovieContainer::Mov, MovieCodec::ProresHq,
        [](MovieSettings& s) { s.timeCode = "1:2"; }, "time");
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        try {
            // The refusal may come from the constructor, from write() or from finish(); the test
            // does not tell them apart. An exception of another type is not caught below and fails
            // the test.
            encode(each.settings, 1, "refused.mov");
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(each.reason), std::string::npos) << error.what();
        }
        // encode() creates the file before it constructs the encoder, so a refusal leaves one
        // behind that would block the next case's O_EXCL open.
        std::remove(folder.file("refused.mov").c_str());
    }
}

TEST_F(MovieEncoderTest, NothingIsPrintedOnStderr)
{
    // Unless told otherwise, libx264 and libx265 report their set-up there, FFmpeg its refusals.
    const auto child = testsupport::runCaptured([&] {
        MovieSettings tooSmall = settingsFor(MovieContainer::Mp4, MovieCodec::H265);
        // Two is even, so the divisible-by-2 rule is not what this height breaks.
        tooSmall.height = 2;
        try {
            encode(settingsFor(MovieContainer::Mp4, MovieCodec::H264), 3, "quiet.h264.mp4");
            encode(settingsFor(MovieContainer::Mp4, MovieCodec::H265), 3, "quiet.h265.mp4");
        } catch (const std::exception& error) {
            // Goes to stdout, where the check on the exit code can show it, and leaves stderr to
            // the libraries.
            std::printf("%s\n", error.what());
            return 1;
        }
        try {
            encode(tooSmall, 1, "refused.h265.mp4");
        } catch (const std::runtime_error&) {
            // Exit codes: 0 when both movies were written and the small one was refused, 1 when a
            // valid movie failed, 2 when the small one was accepted.
            return 0;
        }
        return 2;
    });
    EXPECT_EQ(child.exitCode(), 0) << child.out;
    EXPECT_EQ(child.err, "");
}

TEST_F(MovieEncoderTest, AFrameOfTheWrongSizeIsRefused)
{
    const std::string path = folder.file("short.mov");
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ari::MovieEncoder encoder(settingsFor(MovieContainer::Mov, MovieCodec::ProresHq), fd);
    // One row short: 171840 samples where a 320x180 frame has 172800.
    const std::vector<std::uint16_t> tooShort(320 * 179 * 3);
    EXPECT_THROW(encoder.write(tooShort), std::runtime_error);
    ::close(fd);
}

// Writes frames until the encoder throws (a full device, a descriptor not open for writing);
// `spoil` runs once the encoder is open. An encoder that has failed keeps refusing.
void expectWriteFailure(int fd, MovieContainer container, MovieCodec codec, const std::function<void()>& spoil = {})
{
    // The caller passes the result of open() unchecked; this function checks it and closes the
    // descriptor at the end.
    ASSERT_GE(fd, 0);
    // Declared outside the try block so the failed encoder can be used again below. It stays null
    // when the constructor itself throws.
    std::unique_ptr<ari::MovieEncoder> encoder;
    try {
        encoder = std::make_unique<ari::MovieEncoder>(settingsFor(container, codec), fd);
        if (spoil) spoil();
        // Writes may be buffered, so the error can surface in the constructor, in a later frame or
        // only in finish(). Any of these counts, as long as the message matches.
        for (int frame = 0; frame < 4; ++frame) encoder->write(barsAndRamp(320, 180, frame));
        encoder->finish();
        ADD_FAILURE() << "the movie was written";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("cannot write the movie"), std::string::npos) << error.what();
    }
    if (encoder) {
        EXPECT_THROW(encoder->write(barsAndRamp(320, 180)), std::runtime_error);
        EXPECT_THROW(encoder->finish(), std::runtime_error);
    }
    // Destroyed before the close, so the encoder never outlives its descriptor.
    encoder.reset();
    ::close(fd);
}

TEST_F(MovieEncoderTest, AFailedWriteThrows)
{
    // /dev/full opens normally, but every write to it fails with "no space left on device".
    expectWriteFailure(::open("/dev/full", O_RDWR | O_CLOEXEC), MovieContainer::Mov, MovieCodec::ProresHq);
    expectWriteFailure(::open("/dev/full", O_RDWR | O_CLOEXEC), MovieContainer::Mp4, MovieCodec::H264);
    // The file has to exist beforehand, because the read-only open does not create it.
    const std::string path = folder.write("readonly.mxf", {});
    expectWriteFailure(::open(path.c_str(), O_RDONLY | O_CLOEXEC), MovieContainer::Mxf, MovieCodec::DnxhrHqx);
    // The header written, the descriptor then turns read-only: the frames' writes fail.
    const std::string later = folder.file("later.mov");
    const int fd = ::open(later.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    expectWriteFailure(fd, MovieContainer::Mov, MovieCodec::ProresHq, [&] {
        // dup2 makes the same descriptor number refer to a read-only opening of the file, so the
        // encoder goes on using its number and its next write fails. If the open fails, dup2
        // returns -1 and the assertion reports it; that assertion leaves only this lambda, not the
        // test.
        const int readOnly = ::open(later.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(::dup2(readOnly, fd), fd);
        ::close(readOnly);
    });
}

// BT.709 luma of R'G'B' codes, as 0..65535.
std::vector<double> lumaOf(const std::vector<std::uint16_t>& rgb)
{
    // One value per three samples. The weights add up to 1, so white stays at 65535.
    std::vector<double> luma(rgb.size() / 3);
    for (std::size_t i = 0; i < luma.size(); ++i)
        luma[i] = 0.2126 * rgb[3 * i] + 0.7152 * rgb[3 * i + 1] + 0.0722 * rgb[3 * i + 2];
    return luma;
}

TEST_F(MovieEncoderTest, AProresHqFrameDecodesBackToItsSource)
{
    MovieSettings settings = settingsFor(MovieContainer::Mov, MovieCodec::ProresHq);
    settings.width = 960;
    settings.height = 540;
    const std::string movie = encode(settings, 1, "psnr.mov");
    const std::string decoded = folder.file("decoded.rgb");
    // The decode's matrix and range are given, not taken from the tags the encoder wrote.
    const auto result = testsupport::runProgram(
        {"ffmpeg", "-v", "error", "-i", movie, "-frames:v", "1", "-vf",
         "scale=in_color_matrix=bt709:in_range=tv:out_range=pc:flags=accurate_rnd+full_chroma_int", "-f", "rawvideo",
         "-pix_fmt", "rgb48le", decoded});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto bytes = testsupport::readBytes(decoded);
    const auto source = barsAndRamp(settings.width, settings.height);
    // Two bytes per sample, 3110400 for 960x540. This has to be fatal, because the loop below
    // indexes the bytes by the source's size.
    ASSERT_EQ(bytes.size(), source.size() * 2);
    std::vector<std::uint16_t> back(source.size());
    // rgb48le stores the low byte first: 0x34, 0x12 becomes 0x1234.
    for (std::size_t i = 0; i < back.size(); ++i) back[i] = static_cast<std::uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    // Only luma is compared. This codec halves the colour resolution across, so RGB values next to
    // the bars' edges would differ even with a good encode.
    const auto sourceLuma = lumaOf(source), backLuma = lumaOf(back);
    double squares = 0;
    for (std::size_t i = 0; i < sourceLuma.size(); ++i) squares += std::pow(sourceLuma[i] - backLuma[i], 2);
    // Ten times the logarithm of the squared peak over the mean squared error. The 40 dB limit
    // below means a root mean square error of a hundredth of full scale, about 655 of 65535. An
    // exact match divides by zero and gives infinity, which passes.
    const double psnr = 10 * std::log10(65535.0 * 65535.0 / (squares / sourceLuma.size()));
    std::cout << "ProRes HQ luma PSNR against the source: " << psnr << " dB\n";
    EXPECT_GE(psnr, 40.0);
}

} // namespace
