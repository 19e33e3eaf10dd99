// The burn-in drawn into 16-bit RGB frames with a real font (DejaVu Sans Mono Bold, named by its
// file, so that the pixels do not depend on the machine's fonts) that FreeType renders: a dark box
// in the bottom-left corner with white text, legible at a quarter of the size, nothing drawn
// outside the box or the frame, broken UTF-8 drawn as U+FFFD. The font chosen from folders of
// fonts of the test's own through fontconfig, or given by its file, and the clear errors when
// none will do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "movie/BurnIn.h"
#include "TempFolder.h"

namespace ari::test {
namespace {

const std::string dejaVu = "/usr/share/fonts/truetype/dejavu/";
const std::string noto = "/usr/share/fonts/truetype/noto/";  // fonts-noto-mono
const BurnInFont dejaVuSansMonoBold{dejaVu + "DejaVuSansMono-Bold.ttf"};

constexpr std::uint16_t midGrey = 32768;
const std::vector<std::string> dailyLines = {"01:00:41:07", "A001C003_250101_R1AB", "frame 1001"};

// A mid-grey frame with a few codes past its end that draw() must never touch.
struct GreyFrame {
    static constexpr std::size_t guardCodes = 64;
    static constexpr std::uint16_t guardCode = 12345;

    int width;
    int height;
    std::vector<std::uint16_t> codes;

    GreyFrame(int w, int h) : width(w), height(h), codes(std::size_t(w) * h * 3, midGrey)
    {
        codes.insert(codes.end(), guardCodes, guardCode);
    }

    std::span<std::uint16_t> rgb() { return {codes.data(), codes.size() - guardCodes}; }
    const std::uint16_t* pixel(int x, int y) const { return codes.data() + (std::size_t(y) * width + x) * 3; }
    bool touched(int x, int y) const
    {
        const std::uint16_t* p = pixel(x, y);
        return p[0] != midGrey || p[1] != midGrey || p[2] != midGrey;
    }
    bool guardIntact() const
    {
        return std::all_of(codes.end() - guardCodes, codes.end(), [](std::uint16_t c) { return c == guardCode; });
    }
};

GreyFrame drawn(BurnIn& burnIn, int width, int height, const std::vector<std::string>& lines)
{
    GreyFrame frame(width, height);
    burnIn.draw(frame.rgb(), width, height, lines);
    return frame;
}

struct Bounds {
    int x0, y0, x1, y1;  // half-open
};

Bounds touchedBounds(const GreyFrame& frame)
{
    Bounds b{frame.width, frame.height, 0, 0};
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x)
            if (frame.touched(x, y)) b = {std::min(b.x0, x), std::min(b.y0, y), std::max(b.x1, x + 1), std::max(b.y1, y + 1)};
    return b;
}

// Rows of the box in which some pixel is more than half way from the box to white.
int brightRows(const GreyFrame& frame, const Bounds& box)
{
    int rows = 0;
    for (int y = box.y0; y < box.y1; ++y) {
        bool bright = false;
        for (int x = box.x0; x < box.x1 && !bright; ++x) bright = frame.pixel(x, y)[1] > 40000;
        rows += bright;
    }
    return rows;
}

class BurnInDrawing : public ::testing::Test {
protected:
    BurnIn burnIn{dejaVuSansMonoBold};
};

TEST_F(BurnInDrawing, DarkBoxInTheBottomLeftCornerWithWhiteTextAndNothingElseTouched)
{
    const int width = 2880, height = 1620;
    const GreyFrame frame = drawn(burnIn, width, height, dailyLines);
    const Bounds box = touchedBounds(frame);
    // The corner margin is 2 % of the height, 32 px here.
    EXPECT_NEAR(box.x0, 32, 2);
    EXPECT_NEAR(height - box.y1, 32, 2);
    EXPECT_LT(box.x1, width / 2);
    EXPECT_GT(box.y0, height / 2);
    int dark = 0, nearWhite = 0;
    for (int y = box.y0; y < box.y1; ++y)
        for (int x = box.x0; x < box.x1; ++x) {
            const std::uint16_t* p = frame.pixel(x, y);
            ASSERT_TRUE(p[0] == p[1] && p[1] == p[2]) << x << "," << y;
            dark += p[1] < midGrey / 2;
            nearWhite += p[1] > 62000;
        }
    const int area = (box.x1 - box.x0) * (box.y1 - box.y0);
    // Every pixel of the rectangle is box or text: it is one box, mostly dark.
    EXPECT_GT(dark, area / 2);
    EXPECT_GT(nearWhite, 1000);
    EXPECT_TRUE(frame.guardIntact());
}

TEST_F(BurnInDrawing, CapHeightStaysLegibleAtAQuarterOfTheSize)
{
    struct Case {
        int height;
        int smallestCap, largestCap;
    };
    // About 1/27 of the height (1/30..1/25), never under 10 px.
    for (const Case& c : {Case{1620, 1620 / 30, 1620 / 25}, Case{1080, 1080 / 30, 1080 / 25}, Case{3100, 3100 / 30, 3100 / 25},
                          Case{200, 10, 11}}) {
        const GreyFrame frame = drawn(burnIn, 2 * c.height, c.height, {"HHHH"});
        const int cap = brightRows(frame, touchedBounds(frame));
        EXPECT_GE(cap, c.smallestCap) << c.height;
        EXPECT_LE(cap, c.largestCap) << c.height;
        if (c.height == 1620) {
            EXPECT_GE(cap / 4.0, 8.0);
        }
    }
}

TEST_F(BurnInDrawing, DifferentLinesGiveDifferentPixelsAndTheSameLinesTheSame)
{
    const GreyFrame first = drawn(burnIn, 2880, 1620, dailyLines);
    const GreyFrame next = drawn(burnIn, 2880, 1620, {"01:00:41:08", "A001C003_250101_R1AB", "frame 1002"});
    EXPECT_NE(first.codes, next.codes);
    // The same again, after another size has replaced the rendered glyphs, and from a new BurnIn.
    drawn(burnIn, 640, 360, dailyLines);
    EXPECT_EQ(drawn(burnIn, 2880, 1620, dailyLines).codes, first.codes);
    BurnIn another(dejaVuSansMonoBold);
    EXPECT_EQ(drawn(another, 2880, 1620, dailyLines).codes, first.codes);
}

TEST_F(BurnInDrawing, GlyphsDroppedOverTheCacheBudgetAreRenderedAgainTheSame)
{
    // A budget of one byte drops every frame's glyphs before the next frame.
    BurnIn dropping(dejaVuSansMonoBold, 1);
    const std::vector<std::vector<std::string>> frames = {dailyLines, {"01:00:41:08", "A001C003_250101_R1AB", "frame 1002"}, dailyLines};
    for (const std::vector<std::string>& lines : frames)
        EXPECT_EQ(drawn(dropping, 2880, 1620, lines).codes, drawn(burnIn, 2880, 1620, lines).codes) << lines[2];
}

TEST_F(BurnInDrawing, BrokenUtf8IsDrawnAsReplacementCharacters)
{
    const std::string replacement = "\xef\xbf\xbd";
    struct Case {
        const char* bytes;
        int replacements;
    };
    // Each maximal broken piece is one U+FFFD: a stray byte, a cut sequence, a surrogate, an
    // overlong form, a code point past U+10FFFF.
    for (const Case& c : {Case{"\xff\xc3", 2}, Case{"\xe2\x82", 1}, Case{"\xed\xa0\x80", 3}, Case{"\xc0\xaf", 2},
                          Case{"\xf4\x90\x80\x80", 4}, Case{"\x80", 1}}) {
        std::string expected;
        for (int i = 0; i < c.replacements; ++i) expected += replacement;
        EXPECT_EQ(drawn(burnIn, 640, 360, {std::string("x") + c.bytes + "y"}).codes,
                  drawn(burnIn, 640, 360, {"x" + expected + "y"}).codes)
            << c.replacements;
    }
    // Valid sequences are not replaced.
    EXPECT_NE(drawn(burnIn, 640, 360, {"\xc3\xa9"}).codes, drawn(burnIn, 640, 360, {replacement}).codes);
    // Each valid sequence is one character, at the edges of the ranges the lead bytes allow: the
    // code points DejaVu Sans Mono lacks (U+D7FF, U+FFFF, U+10000, U+10FFFF) all draw its
    // missing-glyph box, which is not U+FFFD, and U+1D55A (double-struck i) it has.
    const auto line = [&](const std::string& bytes) { return drawn(burnIn, 640, 360, {"x" + bytes + "y"}).codes; };
    const auto missing = line("\xef\xbf\xbf");
    EXPECT_NE(missing, line(replacement));
    for (const char* bytes : {"\xed\x9f\xbf", "\xf0\x90\x80\x80", "\xf4\x8f\xbf\xbf"}) EXPECT_EQ(line(bytes), missing) << bytes;
    EXPECT_NE(line("\xf0\x9d\x95\x9a"), missing);
    EXPECT_NE(line("\xf0\x9d\x95\x9a"), line(replacement));
}

TEST_F(BurnInDrawing, FramesTooSmallOrLinesTooLongGetWhatFits)
{
    struct Case {
        int width, height;
        std::vector<std::string> lines;
    };
    const std::string longLine(300, 'W');
    const std::vector<Case> cases = {
        {1, 1, dailyLines},         {7, 3, dailyLines},           {40, 2000, {longLine}},
        {20, 20, {longLine}},       {640, 360, {"\xff\xc3", ""}}, {2, 2, {"\xff"}},
        {6560, 3100, {"", "", ""}}, {64, 64, std::vector<std::string>(200, "x")}, {2, 100000, {longLine}},
    };
    for (const Case& c : cases) {
        const GreyFrame frame = drawn(burnIn, c.width, c.height, c.lines);
        EXPECT_TRUE(frame.guardIntact()) << c.width << "x" << c.height;
    }
}

TEST_F(BurnInDrawing, TextWiderThanTheFrameIsCutAtItsRightEdge)
{
    struct Case {
        int width, height;
        std::vector<std::string> lines;
    };
    for (const Case& c : {Case{300, 1000, dailyLines}, Case{2880, 1620, {std::string(300, 'W')}}}) {
        const GreyFrame frame = drawn(burnIn, c.width, c.height, c.lines);
        const Bounds box = touchedBounds(frame);
        const int margin = c.height / 50;
        // One rectangle from the corner margin to the right edge: a glyph cut at the edge that
        // ran on would land in the next row's margin.
        EXPECT_EQ(box.x0, margin) << c.width;
        EXPECT_EQ(box.x1, c.width) << c.width;
        EXPECT_EQ(box.y1, c.height - margin) << c.width;
        for (int y = box.y0; y < box.y1; ++y)
            for (int x = box.x0; x < box.x1; ++x) ASSERT_TRUE(frame.touched(x, y)) << x << "," << y;
    }
}

TEST_F(BurnInDrawing, NoLinesDrawNothing)
{
    const GreyFrame frame = drawn(burnIn, 640, 360, {});
    EXPECT_EQ(touchedBounds(frame).x1, 0);
}

TEST_F(BurnInDrawing, ACodeBufferSmallerThanTheFrameIsRefused)
{
    std::vector<std::uint16_t> codes(100 * 100 * 3 - 1, midGrey);
    EXPECT_THROW(burnIn.draw(codes, 100, 100, dailyLines), std::invalid_argument);
    EXPECT_TRUE(std::all_of(codes.begin(), codes.end(), [](std::uint16_t c) { return c == midGrey; }));
}

// A fontconfig configuration of its own (FONTCONFIG_FILE) whose only font folder is `fonts`,
// for as long as it lives.
class FontFolder {
public:
    FontFolder()
    {
        std::filesystem::create_directory(fonts());
        const std::string config = "<?xml version=\"1.0\"?>\n<fontconfig><dir>" + fonts() + "</dir><cachedir>" +
                                   folder_.file("cache") + "</cachedir></fontconfig>\n";
        const std::string configFile = folder_.write("fonts.conf", std::vector<std::uint8_t>(config.begin(), config.end()));
        const char* const before = std::getenv("FONTCONFIG_FILE");
        if (before != nullptr) saved_ = before;
        ::setenv("FONTCONFIG_FILE", configFile.c_str(), 1);
    }
    ~FontFolder()
    {
        if (saved_)
            ::setenv("FONTCONFIG_FILE", saved_->c_str(), 1);
        else
            ::unsetenv("FONTCONFIG_FILE");
    }
    FontFolder(const FontFolder&) = delete;
    FontFolder& operator=(const FontFolder&) = delete;

    std::string fonts() const { return folder_.file("fonts"); }
    std::string add(const std::string& font) const
    {
        const std::string copy = fonts() + "/" + std::filesystem::path(font).filename().string();
        std::filesystem::copy_file(font, copy);
        return copy;
    }

private:
    const testsupport::TempFolder folder_;
    std::optional<std::string> saved_;
};

// What choosing the font (fontconfig's when `file` is empty) and opening it throw, or "" when
// both succeed.
std::string burnInError(const std::string& file = {})
{
    try {
        BurnIn burnIn(burnInFont(file));
        return {};
    } catch (const std::runtime_error& error) {
        return error.what();
    }
}

TEST(BurnInFont, NoMonospaceFontIsAClearError)
{
    const FontFolder folder;
    EXPECT_NE(burnInError().find("no monospace font: it finds no fonts at all"), std::string::npos) << burnInError();
}

TEST(BurnInFont, OnlyAProportionalFontIsRefusedByName)
{
    const FontFolder folder;
    const std::string font = folder.add(dejaVu + "DejaVuSans-Bold.ttf");
    const std::string error = burnInError();
    EXPECT_NE(error.find("no monospace font, only \"DejaVu Sans\": the font " + font + " is not monospaced"), std::string::npos)
        << error;
    EXPECT_NE(error.find("--burn-in-font FILE"), std::string::npos) << error;
}

TEST(BurnInFont, AFontFreeTypeCannotOpenIsAClearError)
{
    const FontFolder folder;
    const std::string font = folder.add(dejaVu + "DejaVuSansMono-Bold.ttf");
    ASSERT_EQ(burnInError(), "");
    // Cut after fontconfig has it in its cache, which goes by the folder's time, not the file's.
    std::filesystem::resize_file(font, 100);
    EXPECT_NE(burnInError().find("FreeType cannot open the font " + font), std::string::npos) << burnInError();
}

// Noto Sans Mono is monospaced in every printable ASCII character, but fontconfig gives it no
// spacing=mono (it has symbols of two and three widths too): it is taken, whether a proportional
// font is offered beside it or not, and it draws.
TEST(BurnInFont, AMonospacedFontFontconfigCallsProportionalIsChosen)
{
    const std::string notoSansMono = noto + "NotoSansMono-Bold.ttf";
    ASSERT_TRUE(std::filesystem::exists(notoSansMono)) << "scripts/install-deps.sh installs fonts-noto-mono";
    for (const bool withProportional : {false, true}) {
        const FontFolder folder;
        if (withProportional) folder.add(dejaVu + "DejaVuSans-Bold.ttf");
        const std::string copy = folder.add(notoSansMono);
        const BurnInFont chosen = burnInFont("");
        EXPECT_EQ(chosen.file, copy) << withProportional;
        BurnIn burnIn(chosen);
        const GreyFrame frame = drawn(burnIn, 640, 360, dailyLines);
        EXPECT_GT(brightRows(frame, touchedBounds(frame)), 5) << withProportional;
    }
}

// A font given by its file (--burn-in-font) is taken without fontconfig, which here has no fonts
// at all, and only when it is monospaced and FreeType opens it.
TEST(BurnInFont, AGivenFontFileIsTakenWhenMonospacedAndRefusedWithItsReasonOtherwise)
{
    const FontFolder folder;
    const std::string cut = folder.fonts() + "/cut.ttf";
    std::filesystem::copy_file(dejaVuSansMonoBold.file, cut);
    std::filesystem::resize_file(cut, 100);
    struct Case {
        std::string file;
        std::string error;  // "" when it is taken
    };
    for (const Case& c : {Case{dejaVuSansMonoBold.file, ""}, Case{dejaVu + "DejaVuSansMono.ttf", ""},
                          Case{dejaVu + "DejaVuSerif-Bold.ttf", "burn-in: the font " + dejaVu + "DejaVuSerif-Bold.ttf is not monospaced"},
                          Case{cut, "burn-in: FreeType cannot open the font " + cut},
                          Case{folder.fonts() + "/none.ttf", "burn-in: FreeType cannot open the font " + folder.fonts() + "/none.ttf"}}) {
        const std::string error = burnInError(c.file);
        if (c.error.empty()) {
            EXPECT_EQ(error, "") << c.file;
            EXPECT_EQ(burnInFont(c.file).file, c.file);
        } else {
            EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        }
    }
}

} // namespace
} // namespace ari::test
