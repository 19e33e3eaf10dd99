// Files made by our writer must hold, sample for sample, what dcraw reads from them, and our
// unpacker must read the same values back. dcraw always starts the image data at byte 4096 and
// reads data type 1 only, so those are the files compared here.
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RunProgram.h"
#include "TempFolder.h"
#include "render/Unpack.h"
#include "writer/ArriFileWriter.h"

namespace {

// Reads a binary 16-bit PGM ("P5", maxval > 255: big-endian samples).
bool readPgm16(const std::string& bytes, int& width, int& height, std::vector<std::uint16_t>& samples)
{
    std::size_t pos = 0;
    auto token = [&]() {
        while (pos < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[pos]))) ++pos;
        const std::size_t start = pos;
        while (pos < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[pos]))) ++pos;
        return bytes.substr(start, pos - start);
    };
    if (token() != "P5") return false;
    width = std::stoi(token());
    height = std::stoi(token());
    const int maxval = std::stoi(token());
    ++pos;  // the single whitespace before the samples
    if (maxval < 256 || bytes.size() - pos < std::size_t(width) * height * 2) return false;
    samples.resize(std::size_t(width) * height);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[pos + 2 * i]) << 8 |
                                                static_cast<unsigned char>(bytes[pos + 2 * i + 1]));
    return true;
}

// dcraw's raw samples, undemosaiced and unscaled, as a 16-bit PGM on its stdout.
std::string runDcraw(const std::string& file) { return testsupport::runProgram({"dcraw", "-D", "-4", "-c", file}).out; }

class DcrawUnpack : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(DcrawUnpack, WriterAndUnpackerAgreeWithDcraw)
{
    if (std::system("command -v dcraw >/dev/null 2>&1") != 0) GTEST_SKIP() << "dcraw is not installed";
    const auto [width, height] = GetParam();

    ArriRaw::MosaicImage mosaic{width, height, std::vector<std::uint16_t>(std::size_t(width) * height)};
    std::mt19937 random(width * 7919 + height);
    for (auto& code : mosaic.codes) code = static_cast<std::uint16_t>(random() & 0xFFF);
    ArriRaw::ArriFileFields fileFields;
    fileFields.width = width;
    fileFields.height = height;
    fileFields.dataType = 1;
    const std::vector<std::uint8_t> file = ArriRaw::makeArriFile(fileFields, mosaic);

    const testsupport::TempFolder folder;
    const std::string path = folder.write("oracle.ari", file);

    int dw = 0, dh = 0;
    std::vector<std::uint16_t> dcraw;
    ASSERT_TRUE(readPgm16(runDcraw(path), dw, dh, dcraw)) << "dcraw gave no 16-bit PGM";
    ASSERT_EQ(dw, width);
    ASSERT_EQ(dh, height);

    ArriRaw::render::SourceFormat source;
    source.rasterWidth = width;
    source.rasterHeight = height;
    source.dataType = 1;
    source.dataOffset = 4096;
    ASSERT_TRUE(ArriRaw::render::rasterFitsFile(source, file.size()));
    const ArriRaw::render::RowUnpacker unpacker(source, file.data(), file.size());
    std::vector<std::uint16_t> row(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        unpacker.unpack(y, 0, width, row.data());
        for (int x = 0; x < width; ++x) {
            const std::uint16_t expected = mosaic.at(x, y);
            ASSERT_EQ(dcraw[std::size_t(y) * width + x], expected) << "dcraw at " << x << "," << y;
            ASSERT_EQ(row[std::size_t(x)], expected) << "unpacker at " << x << "," << y;
        }
    }
}

// Widths that are and are not a multiple of the 8-sample packing group, so rows start mid-group.
// dcraw refuses images smaller than 22 x 22.
INSTANTIATE_TEST_SUITE_P(Sizes, DcrawUnpack,
                         ::testing::Values(std::pair{64, 24}, std::pair{70, 30}, std::pair{30, 22}, std::pair{1926, 24}));

} // namespace
