// Content-version reconcile lines, and what a refused file prints and throws, through the real
// plug-in.
#include <cstring>
#include <thread>

#include "ArriFixture.h"
#include "ArriRaw/Version.h"
#include "KelFB/FBInfo.h"
#include "KelFB/FrameBuffer.h"
#include "KelFB/IOException.h"
#include "PluginFixture.h"

namespace ioari::test {
namespace {

using KelFB::FrameBuffer;

// Checks how the reader reports files it has doubts about or refuses, by capturing stdout around
// calls to readImage and getImageInfo and comparing lines and exception texts. The first group
// gives files a content version relative to the one the linked decoder reports, and counts the
// warnings per reader, per call and across threads. The second group damages headers or file
// lengths and expects the probe and both decode paths to fail alike. A capture has to be opened
// before the calls whose output it checks.
const int decoderVersion = ArriRaw::getArriRawSDKVersion().version;

// The same number appears twice because the line names both the decoder version and the content
// version the header is patched to. The level is a parameter since a decode prints this line as
// WARNING and a probe as ERROR.
std::string forcingLine(const char* level)
{
    return std::string(level) + ": ARI: Forcing this file to be decoded using SDK " + std::to_string(decoderVersion) +
           " (ImageContentInformation.Version = " + std::to_string(decoderVersion) + ")";
}

// Serves decoded frames and the probe's metadata alike. The attribute must be present, as the
// pointer is used unchecked.
int decodedContentVersion(const FrameBuffer& fb) { return fb.attribute<int>("ARRI-Content/Version")->value(); }

TEST(ReadFailuresContentVersion, ANewerFileWarnsOnceOnDecodeAndOnEveryProbe)
{
    TempFiles files;
    auto fileFields = smallFields();
    fileFields.headerVersion = 3;
    // One above the decoder's own version is the smallest value that counts as newer; the equal
    // version is covered by a later test that expects silence.
    fileFields.contentVersion = static_cast<std::uint32_t>(decoderVersion) + 1;
    const std::string path = files.write("newer.ari", fileFields);
    const auto reader = Plugin::instance().create();
    reader->setStringAttribute("debayer", "ADA_1_HW");

    CapturedFd out(1);
    FrameBuffer first, second;
    reader->readImage(first, path, {});
    reader->readImage(second, path, {});
    KelFB::FBInfo info1, info2;
    reader->getImageInfo(path, info1);
    reader->getImageInfo(path, info2);
    // The first decode prints the three WARNING-level lines and the second decode none. The last
    // two lines come from the two probes, which repeat theirs on each call.
    const std::vector<std::string> expected = {
        "WARNING: ARI: This file has ImageContentInformation.Version = " + std::to_string(decoderVersion + 1),
        forcingLine("WARNING"),
        "WARNING: ARI: Color may not be correct",
        forcingLine("ERROR"),
        forcingLine("ERROR"),
    };
    EXPECT_EQ(out.lines(), expected);
    // Every call parsed the patched header.
    EXPECT_EQ(decodedContentVersion(first), decoderVersion);
    EXPECT_EQ(decodedContentVersion(second), decoderVersion);
    // The probe patches the header too, and despite its ERROR line it still fills the record, as
    // the width shows.
    EXPECT_EQ(decodedContentVersion(info2.metadata), decoderVersion);
    EXPECT_EQ(info2.width, 64);
}

TEST(ReadFailuresContentVersion, TheWarningIsPerReader)
{
    TempFiles files;
    auto fileFields = smallFields();
    // Read as a signed 32-bit number this would be -16, older than any decoder, and no warning
    // would appear.
    fileFields.contentVersion = 0xFFFFFFF0u;  // compared unsigned: far newer
    const std::string path = files.write("newer.ari", fileFields);
    for (int i = 0; i < 2; ++i) {
        // A new reader for each round: if the warned state were shared between readers, the second
        // round would print nothing.
        const auto reader = Plugin::instance().create();
        reader->setStringAttribute("debayer", "fast");
        CapturedFd out(1);
        FrameBuffer fb;
        reader->readImage(fb, path, {});
        // Fatal because the next line indexes the first element.
        ASSERT_EQ(out.lines().size(), 3u);
        EXPECT_EQ(out.lines()[0], "WARNING: ARI: This file has ImageContentInformation.Version = 4294967280");
    }
}

TEST(ReadFailuresContentVersion, ConcurrentDecodesStillWarnOnce)
{
    TempFiles files;
    auto fileFields = smallFields();
    fileFields.contentVersion = static_cast<std::uint32_t>(decoderVersion) + 2;
    const std::string path = files.write("newer.ari", fileFields);
    const auto reader = Plugin::instance().create();
    reader->setStringAttribute("debayer", "fast");
    // The capture spans the threads' whole life, and the lines are counted after the joins, when
    // no decode can still print.
    CapturedFd out(1);
    std::vector<std::thread> decoders;
    for (int i = 0; i < 4; ++i)
        decoders.emplace_back([&] {
            // Each thread decodes into its own frame, so the reader is what they share. Were its
            // check for an earlier warning not atomic, two threads could both print and the count
            // would exceed 3.
            FrameBuffer fb;
            reader->readImage(fb, path, {});
        });
    for (auto& decoder : decoders) decoder.join();
    EXPECT_EQ(out.lines().size(), 3u);
}

TEST(ReadFailuresContentVersion, EqualVersionsOrHeaderVersionFourChangeNothing)
{
    TempFiles files;
    struct Case {
        std::uint32_t headerVersion, contentVersion;
        int expectedContentVersion;
    };
    // An equal version and an older one (1) pass through unchanged. With header version 4 even a
    // newer content version is kept, where header version 3 would have it replaced by the
    // decoder's.
    const Case cases[] = {{3, static_cast<std::uint32_t>(decoderVersion), decoderVersion},
                          {3, 1, 1},
                          {4, static_cast<std::uint32_t>(decoderVersion) + 1, decoderVersion + 1}};
    for (const auto& c : cases) {
        auto fileFields = smallFields();
        fileFields.headerVersion = c.headerVersion;
        fileFields.contentVersion = c.contentVersion;
        const std::string path = files.write("version.ari", fileFields);
        const auto reader = Plugin::instance().create();
        reader->setStringAttribute("debayer", "ADA_1_HW");
        CapturedFd out(1);
        FrameBuffer fb;
        KelFB::FBInfo info;
        reader->readImage(fb, path, {});
        reader->getImageInfo(path, info);
        // Read after both calls, so silence is required of the decode and of the probe.
        EXPECT_EQ(out.text(), "") << c.headerVersion << "/" << c.contentVersion;
        EXPECT_EQ(decodedContentVersion(fb), c.expectedContentVersion);
    }
}

// Runs `read` expecting an IOException; returns its text and what was printed on stdout.
template <class Read>
std::pair<std::string, std::vector<std::string>> failureOf(Read read)
{
    CapturedFd out(1);
    // This text stays if the call returns normally, and it lacks the "ARI: " prefix, so a file
    // that is wrongly accepted fails the callers' text checks. Exceptions of other types are not
    // caught here.
    std::string text = "no exception";
    try {
        read();
    } catch (const KelFB::IOException& error) {
        text = error.what();
    }
    return {text, out.lines()};
}

// The exact message is not given by the caller but taken from the probe, which must then match its
// own printed line and both decodes. The prefix belongs to the printed line alone: an exception
// "ARI: X" goes with "ERROR: ARI: reading metadata: X".
void expectRefused(const std::string& path, const std::string& linePrefix, const std::string& title)
{
    SCOPED_TRACE(title);
    const auto reader = Plugin::instance().create();
    KelFB::FBInfo info;
    const auto [probeText, probeLines] = failureOf([&] { reader->getImageInfo(path, info); });
    // rfind with position 0 tests for a prefix. It is fatal because substr(5) relies on those five
    // characters; a failure leaves this helper, and the caller goes on to its next file.
    ASSERT_EQ(probeText.rfind("ARI: ", 0), 0u) << probeText;
    const std::string message = probeText.substr(5);
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(probeLines, std::vector<std::string>{"ERROR: ARI: " + linePrefix + message});
    EXPECT_EQ(info.width, 0);  // the record is not written at all
    EXPECT_TRUE(info.metadata.attributes().empty());

    // The same reader goes on from the failed probe to both decode paths, which must give the same
    // text and the same single line.
    for (const char* debayer : {"ADA_1_HW", "fast"}) {
        reader->setStringAttribute("debayer", debayer);
        FrameBuffer fb;
        const auto [decodeText, decodeLines] = failureOf([&] { reader->readImage(fb, path, {}); });
        EXPECT_EQ(decodeText, probeText) << debayer;
        EXPECT_EQ(decodeLines, probeLines) << debayer;
    }
}

TEST(ReadFailures, FilesTheDecoderRefusesPrintOneLineAndThrow)
{
    TempFiles files;
    const auto good = ArriRaw::makeArriFile(smallFields(), ArriRaw::Scene::Flat);
    auto badMagic = good;
    badMagic[0] = 'X';
    auto truncated = good;
    // The header stays whole and still promises the full image, so the missing 100 bytes can be
    // noticed only by comparing sizes.
    truncated.resize(good.size() - 100);
    auto hugeWidth = smallFields();
    // The width is even, so this case is not a second test of the odd-width rule.
    hugeWidth.editHeader = [](ArriRawMeta::ArriFileHeaderV3& h) { h.Image.Width = 0x7FFFFFFE; };
    auto badType = smallFields();
    badType.editHeader = [](ArriRawMeta::ArriFileHeaderV3& h) { h.Image.DataType = 3; };
    auto offsetPastEnd = smallFields();
    // The 64x36 image takes 3456 bytes at 12 bits a sample. Added to this offset in 32 bits, that
    // would wrap to 3440 and seem to lie inside the file.
    offsetPastEnd.editHeader = [](ArriRawMeta::ArriFileHeaderV3& h) { h.ImageDataOffset = 0xFFFFFFF0u; };

    // Starts from fresh fields on each call, so the edits of one case do not carry over into the
    // next.
    const auto edited = [](std::function<void(ArriRawMeta::ArriFileHeaderV3&)> edit) {
        auto fileFields = smallFields();
        fileFields.editHeader = std::move(edit);
        return ArriRaw::makeArriFile(fileFields, ArriRaw::Scene::Flat);
    };
    expectRefused(files.write("odd.ari", edited([](auto& h) { h.Image.Width = 63; })), "reading metadata: ", "odd width");
    expectRefused(files.write("flat.ari", edited([](auto& h) { h.Image.Height = 0; })), "reading metadata: ", "no rows");
    // 32768 x 32768 is 2^30 pixels, four times the limit, while each side is even and not zero.
    expectRefused(files.write("vast.ari", edited([](auto& h) { h.Image.Width = h.Image.Height = 32768; })),
                  "reading metadata: ", "more than 2^28 pixels");
    expectRefused(files.write("order.ari", edited([](auto& h) { h.ByteOrder = 0x11223344; })), "reading metadata: ",
                  "byte-order marker");
    expectRefused(files.write("empty.ari", std::vector<std::uint8_t>{}), "reading metadata: ", "empty file");
    expectRefused(files.write("tiny.ari", std::vector<std::uint8_t>(good.begin(), good.begin() + 50)), "reading metadata: ",
                  "shorter than the version words");
    expectRefused(files.write("header.ari", std::vector<std::uint8_t>(good.begin(), good.begin() + 4000)),
                  "reading metadata: ", "shorter than the header");
    expectRefused(files.write("magic.ari", badMagic), "reading metadata: ", "bad magic");
    expectRefused(files.write("truncated.ari", truncated), "reading metadata: ", "truncated image data");
    expectRefused(files.write("wide.ari", ArriRaw::makeArriFile(hugeWidth, ArriRaw::Scene::Flat)), "reading metadata: ", "huge width");
    expectRefused(files.write("type.ari", ArriRaw::makeArriFile(badType, ArriRaw::Scene::Flat)), "reading metadata: ", "data type 3");
    expectRefused(files.write("offset.ari", ArriRaw::makeArriFile(offsetPastEnd, ArriRaw::Scene::Flat)), "reading metadata: ",
                  "data offset past the end");
}

TEST(ReadFailures, AMissingFileThrowsTheStreamsErrorAndPrintsNothing)
{
    const auto reader = Plugin::instance().create();
    CapturedFd out(1);
    KelFB::FBInfo info;
    // Accepts an exception of any type, since the failure comes from opening the file and not from
    // the decoder.
    EXPECT_ANY_THROW(reader->getImageInfo("/nonexistent/dir/file.ari", info));
    EXPECT_EQ(out.text(), "");
}

// An area with no pixels is refused for what it is, whether or not it starts on the raster (an
// area off the raster gives zeros, FastPath AnAreaReachingOutsideTheRasterFillsOnlyTheStoredPart).
TEST(ReadFailures, TheFastPathRefusesAnEmptyFullArea)
{
    TempFiles files;
    // The message gives width x height first and then left,top, the reverse of the order in the
    // SensorArea. The last case starts at 100,100, outside the 64x36 raster, and must still be
    // reported as empty.
    const std::pair<ArriRawMeta::SensorArea, const char*> cases[] = {
        {{8, 0, 0, 36}, "full image area 0 x 36 at 8,0 is empty"},
        {{0, 4, 64, 0}, "full image area 64 x 0 at 0,4 is empty"},
        {{100, 100, 0, 0}, "full image area 0 x 0 at 100,100 is empty"},
    };
    for (const auto& [area, message] : cases) {
        auto fileFields = smallFields();
        fileFields.fullArea = area;
        const std::string path = files.write("area.ari", fileFields);
        const auto reader = Plugin::instance().create();
        reader->setStringAttribute("debayer", "fast");
        FrameBuffer fb;
        const auto [text, lines] = failureOf([&] { reader->readImage(fb, path, {}); });
        EXPECT_EQ(text, std::string("ARI: fast decode: ") + message);
        // The printed line repeats the exception text after "ERROR: ", with no stage prefix added
        // as there is for metadata failures. "ARI: " is five characters long.
        EXPECT_EQ(lines, std::vector<std::string>{"ERROR: ARI: " + text.substr(5)});
        // An untouched FrameBuffer counts as one plane, while a decode would have left three.
        EXPECT_EQ(fb.numPlanes(), 1);  // nothing was restructured
    }
}

} // namespace
} // namespace ioari::test
