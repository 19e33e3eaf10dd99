// The table of hostile files, each with exactly what the user sees: the line the reader prints and
// the text of the exception the host catches, for the probe, the decode and the fast decode.
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include <Imath/half.h>

#include "HostileCases.h"
#include "KelFB/FBInfo.h"
#include "KelFB/FrameBuffer.h"
#include "KelFB/IOException.h"
#include "KelExc/Exception.h"
#include "PluginFixture.h"

namespace ioari::test {
namespace {

using KelFB::FrameBuffer;

// The outcome of one call as a user meets it. The prefix in `exception` keeps the reader's own
// refusals apart from errors that merely pass through it, so a test that compares the whole string
// checks the type as well as the text.
struct Seen {
    std::string exception;  // "IOException: ..." or "other: ..." or "none"
    std::vector<std::string> lines;
};

// Runs the call with descriptor 1 captured and turns whatever it throws into text. The IOException
// handler comes first because handlers are tried in order and the general one would otherwise take
// whatever it matches. Something not derived from std::exception escapes and fails the test.
template <class Call>
Seen seen(Call call)
{
    CapturedFd out(1);
    Seen result{"none", {}};
    try {
        call();
    } catch (const KelFB::IOException& error) {
        result.exception = std::string("IOException: ") + error.what();
    } catch (const std::exception& error) {
        result.exception = std::string("other: ") + error.what();
    }
    // Read after the try block, so lines printed before a throw are included.
    result.lines = out.lines();
    return result;
}

// Each call makes its own reader, so no setting or state carries over from one case to the next.
// The reader is created and configured before the capture starts, which keeps only what
// getImageInfo prints.
Seen probe(const std::string& path, const std::string& debayer = "ADA_5_SW")
{
    const auto reader = Plugin::instance().create();
    reader->setStringAttribute("debayer", debayer);
    KelFB::FBInfo info;
    return seen([&] { reader->getImageInfo(path, info); });
}

// Same pattern as the probe, with readImage. Passing "fast" as `debayer` selects the fast decode;
// the frame buffer is dropped, since only the exception and the lines are compared.
Seen decode(const std::string& path, const std::string& debayer = "ADA_5_SW")
{
    const auto reader = Plugin::instance().create();
    reader->setStringAttribute("debayer", debayer);
    FrameBuffer fb;
    return seen([&] { reader->readImage(fb, path, {}); });
}

TEST(HostileTable, EachRefusalPrintsOneLineAndThrowsItsMessage)
{
    TempFiles files;
    for (const auto& refusal : refusals()) {
        SCOPED_TRACE(refusal.name);
        const std::string path = files.write("refused.ari", refusal.file());
        // The exception and the printed line carry the same message behind different prefixes:
        // only the line says "reading metadata".
        const Seen expected{"IOException: ARI: " + refusal.message, {"ERROR: ARI: reading metadata: " + refusal.message}};
        // The braced list is evaluated left to right and in full, so all three calls have finished
        // before the first comparison.
        for (const Seen& s : {probe(path), decode(path), decode(path, "fast")}) {
            EXPECT_EQ(s.exception, expected.exception);
            EXPECT_EQ(s.lines, expected.lines);
        }
    }
}

// 12-bit data whose last 32-bit word is cut (width x height 4 more than a multiple of 8 ends the
// samples half-way into it) is short like any other cut file: refused by the probe, the decode
// and the fast decode, through every load method. The file of exactly its words decodes, its last
// samples included.
TEST(HostileTable, PackedDataShortOfItsLastWordIsRefusedByEveryLoadMethod)
{
    struct Size {
        int width, height;
        std::size_t dataBytes;
    } sizes[] = {{6, 2, 20}, {6, 6, 56}, {2578, 1086, 4199564}, {8, 2, 24} /* ends on a word anyway */};
    const std::pair<int, const char*> methods[] = {{0, "buffered"}, {2, "mapped"}, {3, "direct"}};
    TempFiles files;
    for (const Size& size : sizes) {
        ArriRaw::MosaicImage mosaic{size.width, size.height, std::vector<std::uint16_t>(std::size_t(size.width) * size.height)};
        for (std::size_t i = 0; i < mosaic.codes.size(); ++i) mosaic.codes[i] = std::uint16_t((i * 2654435761u) >> 20 & 0xFFF);
        const Bytes file = ArriRaw::makeArriFile(smallFields(size.width, size.height), mosaic);
        ASSERT_EQ(file.size(), 4096 + size.dataBytes);
        const std::string exact = files.write("exact.ari", file);
        for (const auto& [method, methodName] : methods) {
            SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height) + ", " + methodName);
            const auto reader = Plugin::instance().create();
            reader->setIntAttribute("ioMethod", method);
            for (std::size_t missing : {1u, 2u}) {
                const std::string path = files.write("short.ari", Bytes(file.begin(), file.end() - long(missing)));
                const std::string message = "image data needs " + std::to_string(size.dataBytes) +
                                            " bytes at offset 4096, the file has " + std::to_string(file.size() - missing);
                for (const char* debayer : {"ADA_5_SW", "fast"}) {
                    reader->setStringAttribute("debayer", debayer);
                    KelFB::FBInfo info;
                    FrameBuffer fb;
                    for (const Seen& s : {seen([&] { reader->getImageInfo(path, info); }),
                                          seen([&] { reader->readImage(fb, path, {}); })}) {
                        EXPECT_EQ(s.exception, "IOException: ARI: " + message) << debayer;
                        EXPECT_EQ(s.lines, std::vector<std::string>{"ERROR: ARI: reading metadata: " + message}) << debayer;
                    }
                }
            }
            // The fast decode gives each photosite's own colour its stored code, scaled to 16 bits.
            reader->setStringAttribute("debayer", "fast");
            FrameBuffer fb;
            ASSERT_EQ(seen([&] { reader->readImage(fb, exact, {}); }).exception, "none");
            ASSERT_EQ(fb.width(), size.width);
            ASSERT_EQ(fb.height(), size.height);
            const FrameBuffer* planes[3] = {&fb, fb.nextPlane(), fb.nextPlane()->nextPlane()};
            const int y = size.height - 1;  // G R / B G: the last row is B G
            for (int x = 0; x < size.width; ++x) {
                const std::uint16_t code = mosaic.at(x, y);
                EXPECT_EQ(planes[x % 2 ? 1 : 2]->scanline<std::uint16_t>(y)[x], std::uint16_t(code << 4 | code >> 8))
                    << "column " << x;
            }
        }
    }
}

const std::string forcing = "Forcing this file to be decoded using SDK 8 (ImageContentInformation.Version = 8)";

TEST(HostileTable, ATruncatedNewerFileIsForcedThenRefused)
{
    TempFiles files;
    const std::string cut = files.write("newer-cut.ari", newerThanTheDecoder(5000));
    const std::string message = needs + "4096, the file has 5000";
    // The probe reports the forced version as an ERROR line, while the decode below reports it as
    // a WARNING between two others. The vectors compare in order, so the sequence of lines is
    // fixed too.
    EXPECT_EQ(probe(cut).lines, (std::vector<std::string>{"ERROR: ARI: " + forcing,
                                                          "ERROR: ARI: reading metadata: " + message}));
    const Seen decoded = decode(cut);
    EXPECT_EQ(decoded.exception, "IOException: ARI: " + message);
    EXPECT_EQ(decoded.lines, (std::vector<std::string>{"WARNING: ARI: This file has ImageContentInformation.Version = 99",
                                                       "WARNING: ARI: " + forcing, "WARNING: ARI: Color may not be correct",
                                                       "ERROR: ARI: reading metadata: " + message}));
    // Cut inside the content-version word: nothing to force, only the short file.
    EXPECT_EQ(probe(files.write("newer-91.ari", newerThanTheDecoder(91))).lines,
              std::vector<std::string>{"ERROR: ARI: reading metadata: file is 91" + shortFile});
    EXPECT_EQ(probe(files.write("newer-92.ari", newerThanTheDecoder(92))).lines,
              (std::vector<std::string>{"ERROR: ARI: " + forcing, "ERROR: ARI: reading metadata: file is 92" + shortFile}));
}

// Files the host's file stream cannot load: its error passes through untouched, nothing printed.
TEST(HostileTable, WhatCannotBeLoadedThrowsTheStreamsErrorSilently)
{
    TempFiles files;
    const testsupport::TempFolder directory;
    const std::string folder = directory.path().string();
    const std::string fifo = folder + "/fifo.ari";
    // Opening a FIFO for reading normally blocks until a writer appears, and there is none here,
    // so a reader that did so would hang this test instead of failing it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A regular file used below as if it were a directory, which gives the "Not a directory" case.
    const std::string file = files.write("plain.ari", goodFile());
    const std::pair<std::string, std::string> cases[] = {
        {folder, folder + ": cannot load: Is a directory"},
        {fifo, fifo + ": cannot load: not a regular file"},
        {folder + "/missing.ari", folder + "/missing.ari: cannot open: No such file or directory"},
        {file + "/inside.ari", file + "/inside.ari: cannot open: Not a directory"},
    };
    for (const auto& [path, text] : cases) {
        for (const Seen& s : {probe(path), decode(path), decode(path, "fast")}) {
            EXPECT_EQ(s.exception, "other: " + text);
            EXPECT_TRUE(s.lines.empty());
        }
    }
}

TEST(HostileTable, AFileThatVanishesBetweenProbeAndDecode)
{
    TempFiles files;
    const std::string path = files.write("vanishing.ari", goodFile());
    const auto reader = Plugin::instance().create();
    KelFB::FBInfo info;
    reader->getImageInfo(path, info);
    EXPECT_EQ(info.width, 64);
    std::remove(path.c_str());
    FrameBuffer fb;
    // Calls seen() directly because decode() would make a new reader; the point is that the same
    // reader, after a successful probe, goes back to the file.
    const Seen s = seen([&] { reader->readImage(fb, path, {}); });
    EXPECT_EQ(s.exception, "other: " + path + ": cannot open: No such file or directory");
    // A successful decode leaves three planes, so a count of one shows that the buffer kept its
    // initial layout.
    EXPECT_EQ(fb.numPlanes(), 1);  // nothing was restructured
}

// Root reads whatever the mode says, so as root the probe runs in a child that has become
// "nobody" first.
TEST(HostileTable, AnUnreadableFile)
{
    TempFiles files;
    const std::string path = files.write("unreadable.ari", goodFile());
    chmod(path.c_str(), 0);
    const std::string expected = "other: " + path + ": cannot open: Permission denied";
    if (geteuid() != 0) {
        EXPECT_EQ(probe(path).exception, expected);
        return;
    }
    // The child inherits the loaded plug-in, so it need not open the library after giving up its
    // rights.
    Plugin::instance();  // loaded while still root
    // A process that drops root with setuid cannot take it back, so this happens in a child and
    // the remaining tests keep their rights.
    const ChildOutput child = runInChild([&] {
        constexpr uid_t nobody = 65534;
        // The group has to change first: once setuid has succeeded, the process no longer has the
        // privilege to call setgid for another group.
        if (setgid(nobody) != 0 || setuid(nobody) != 0) throw std::runtime_error("cannot become nobody");
        std::cout << probe(path).exception << std::endl;
    });
    EXPECT_EQ(child.out, std::vector<std::string>{expected});
}

// Headers that are strange but leave a decodable frame: non-finite floats everywhere, areas that
// do not fit the raster. Each decodes to full, finite planes of the size the probe announced.
TEST(HostileTable, StrangeButDecodableHeadersGiveFullFiniteFrames)
{
    TempFiles files;
    using Area = ArriRawMeta::SensorArea;
    const std::pair<const char*, HeaderEdit> cases[] = {
        {"every float NaN", everyFloat(nan)},
        {"every float +inf", everyFloat(infinity)},
        {"every float -inf", everyFloat(-infinity)},
        {"active area past the right edge", [](auto& h) { h.Image.ActiveImage = Area{60, 0, 64, 36}; }},
        {"active area of zero size", [](auto& h) { h.Image.ActiveImage = Area{0, 0, 0, 0}; }},
        {"active area x wraps 32 bits", [](auto& h) { h.Image.ActiveImage = Area{0xFFFFFFFEu, 0, 4, 4}; }},
        {"full area below the raster", [](auto& h) { h.Image.FullImage = Area{0, 30, 64, 36}; }},
    };
    for (const auto& [name, edit] : cases) {
        SCOPED_TRACE(name);
        const std::string path = files.write("strange.ari", edited(edit));
        // Every edit runs through each colour space with a fresh reader, as non-finite header
        // values could enter the arithmetic differently in each.
        for (const char* colorSpace : {"LogC_WideGamut", "SceneLinear_Aces", "Rec709"}) {
            const auto reader = Plugin::instance().create();
            reader->setStringAttribute("colorspace", colorSpace);
            KelFB::FBInfo info;
            FrameBuffer fb;
            CapturedFd out(1);
            ASSERT_NO_THROW(reader->getImageInfo(path, info));
            ASSERT_NO_THROW(reader->readImage(fb, path, {}));
            EXPECT_EQ(out.text(), "");
            EXPECT_EQ(info.width, 64);  // an unusable area counts as the whole raster
            EXPECT_EQ(info.height, 36);
            EXPECT_TRUE(std::isfinite(info.pixelAspect) && info.pixelAspect > 0);
            ASSERT_EQ(fb.numPlanes(), 3);
            EXPECT_EQ(fb.width(), 64);
            // Only floating-point samples can be NaN or infinite, so other sample types skip the
            // scan.
            if (fb.dataType() != FrameBuffer::HALF) continue;
            // Counted over all planes and checked once, so a bad frame gives one failure with a
            // total instead of one per pixel. Rows are reached by scanlineSize in bytes, not by
            // width, which stays correct if scanlines are padded.
            int nonFinite = 0;
            for (const FrameBuffer* plane = &fb; plane; plane = plane->nextPlane())
                for (int y = 0; y < plane->height(); ++y)
                    for (int x = 0; x < plane->width(); ++x)
                        nonFinite += !std::isfinite(float(reinterpret_cast<const half*>(
                            plane->pixels<unsigned char>() + plane->scanlineSize() * static_cast<std::size_t>(y))[x]));
            EXPECT_EQ(nonFinite, 0);
        }
    }
}

} // namespace
} // namespace ioari::test
