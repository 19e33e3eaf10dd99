/*
 * Builds ARRIRAW files in memory and pairs those that must be refused with the exact text of the
 * refusal. The builders all start from smallFields(): a cut shortens the finished bytes, while an
 * edit is handed to the file maker and changes only what the header claims. The table stores
 * builders rather than bytes, so a file exists only once a test calls its entry, writes the result
 * to disk and gives the path to the reader. The expected texts quote sizes and offsets of the
 * small file, so they must change together with smallFields().
 */
#pragma once
// The hostile files of the table, built from one small good file (64 x 36, 12-bit packed,
// 3456 bytes of image data at 4096, 7552 bytes in all) by cutting it or editing its header.
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "ArriFixture.h"

namespace ioari::test {

using Bytes = std::vector<std::uint8_t>;
using HeaderEdit = std::function<void(ArriRawMeta::ArriFileHeaderV3&)>;

inline Bytes goodFile() { return ArriRaw::makeArriFile(smallFields(), ArriRaw::Scene::Gradient); }

// The header stays as it was and still claims 3456 bytes at 4096: cutTo(5824) leaves 1728 of them.
// A size above 7552 would not cut but pad with zeros.
inline Bytes cutTo(std::size_t size)
{
    Bytes bytes = goodFile();
    bytes.resize(size);
    return bytes;
}

// The edit does not change the amount of image data: with a claimed size of 16384 x 16384 the file
// still has 7552 bytes.
inline Bytes edited(HeaderEdit edit)
{
    auto fileFields = smallFields();
    fileFields.editHeader = std::move(edit);
    return ArriRaw::makeArriFile(fileFields, ArriRaw::Scene::Gradient);
}

// The cut decides how much of the version survives. The content-version word ends at byte 92, so a
// cut at 92 keeps the 99 and a cut at 91 loses its last byte; a cut at 5000 keeps the whole header
// and 904 data bytes.
inline Bytes newerThanTheDecoder(std::size_t cutAt)
{
    auto fileFields = smallFields();
    fileFields.headerVersion = 3;
    fileFields.contentVersion = 99;
    Bytes bytes = ArriRaw::makeArriFile(fileFields, ArriRaw::Scene::Gradient);
    bytes.resize(cutAt);
    return bytes;
}

// Every float of the header record set to `value`.
inline HeaderEdit everyFloat(float value)
{
    // Captured by copy, because the edit runs after everyFloat has returned.
    return [value](ArriRawMeta::ArriFileHeaderV3& h) {
        auto& c = h.ImageContentInformation;
        c.GreenTintFactor = c.ColorMatrixDesatGain = c.ColorMatrixDesatOffset = c.LensSqueeze = c.Saturation = value;
        // The arrays decay to pointers in this list, so the writes reach the header record itself
        // and not copies; each group must hold at least three floats.
        for (float* group : {c.WhiteBalanceFactors, c.CdlSlope, c.CdlOffset, c.CdlPower, c.PrinterLights})
            for (int i = 0; i < 3; ++i) group[i] = value;
        for (float& m : c.ColorMatrix) m = value;
        h.Camera.ExposurePhase = value;
    };
}

// NaN makes every ordered comparison false, so a check of the form x < low || x > high does not
// catch it.
inline constexpr float nan = std::numeric_limits<float>::quiet_NaN();
inline constexpr float infinity = std::numeric_limits<float>::infinity();

// One row of the table. The name labels test failures and must outlive the row, which a string
// literal does.
struct Refusal {
    const char* name;
    std::function<Bytes()> file;
    std::string message;  // the exception is "ARI: " + message; the line "ERROR: ARI: reading metadata: " + message
};

// A std::string, not a literal, so that the table can join it to the rest of a message with +.
inline const std::string needs = "image data needs 3456 bytes at offset ";
inline const std::string shortFile = " bytes, shorter than the 4096-byte header";
inline const std::string badType = " is not 1 (12-bit packed), 2 (12-bit in 16-bit words) or 4 (16-bit)";

// Several rows sit right at a limit. Offset 4097 needs 4097 + 3456 = 7553 bytes, one more than the
// file has. 32768 x 8192 would be exactly 2^28 pixels, so 8194 is the next even height above the
// limit; 16384 x 16384 is exactly 2^28, passes that check and is refused for its data, 2 bytes a
// pixel. Where width and height are both out of range, the message names the width.
inline const std::vector<Refusal>& refusals()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The first call must come after the message strings above are initialized, as it does
    // from a test body.
    static const std::vector<Refusal> table = {
        {"empty file", [] { return Bytes{}; }, "file is 0" + shortFile},
        {"3 bytes", [] { return Bytes{'A', 'R', 'R'}; }, "file is 3" + shortFile},
        {"91 bytes", [] { return cutTo(91); }, "file is 91" + shortFile},
        {"one byte short of a header", [] { return cutTo(4095); }, "file is 4095" + shortFile},
        {"header only", [] { return cutTo(4096); }, needs + "4096, the file has 4096"},
        {"one data byte", [] { return cutTo(4097); }, needs + "4096, the file has 4097"},
        {"half the data", [] { return cutTo(4096 + 1728); }, needs + "4096, the file has 5824"},
        {"one byte short", [] { return cutTo(7551); }, needs + "4096, the file has 7551"},
        {"data offset past the end", [] { return edited([](auto& h) { h.ImageDataOffset = 0xFFFFFFF0u; }); },
         needs + "4294967280, the file has 7552"},
        {"data offset leaves too little", [] { return edited([](auto& h) { h.ImageDataOffset = 4097; }); },
         needs + "4097, the file has 7552"},
        {"data offset inside the header", [] { return edited([](auto& h) { h.ImageDataOffset = 100; }); },
         "image data offset 100 lies inside the 4096-byte header"},
        {"data offset 0", [] { return edited([](auto& h) { h.ImageDataOffset = 0; }); },
         "image data offset 0 lies inside the 4096-byte header"},
        {"width 0", [] { return edited([](auto& h) { h.Image.Width = 0; }); }, "image width 0 is outside 2..32768"},
        {"height 0", [] { return edited([](auto& h) { h.Image.Height = 0; }); }, "image height 0 is outside 2..32768"},
        {"odd width", [] { return edited([](auto& h) { h.Image.Width = 63; }); }, "image width 63 is odd, it must be even"},
        {"odd height", [] { return edited([](auto& h) { h.Image.Height = 35; }); }, "image height 35 is odd, it must be even"},
        {"width 65536", [] { return edited([](auto& h) { h.Image.Width = 65536; }); }, "image width 65536 is outside 2..32768"},
        {"height 65536", [] { return edited([](auto& h) { h.Image.Height = 65536; }); },
         "image height 65536 is outside 2..32768"},
        {"width 2^31", [] { return edited([](auto& h) { h.Image.Width = 0x80000000u; }); },
         "image width 2147483648 is outside 2..32768"},
        {"height 2^31", [] { return edited([](auto& h) { h.Image.Height = 0x80000000u; }); },
         "image height 2147483648 is outside 2..32768"},
        // 2^31 x 2 wraps to 0 in 32 bits; (2^32 - 2)^2 * 12 wraps in 64 bits.
        {"w x h wraps 32 bits", [] { return edited([](auto& h) { h.Image.Width = 0x80000000u; h.Image.Height = 2; }); },
         "image width 2147483648 is outside 2..32768"},
        {"w x h x bits wraps 64 bits",
         [] { return edited([](auto& h) { h.Image.Width = h.Image.Height = 0xFFFFFFFEu; }); },
         "image width 4294967294 is outside 2..32768"},
        {"more than 2^28 pixels", [] { return edited([](auto& h) { h.Image.Width = 32768; h.Image.Height = 8194; }); },
         "image size 32768 x 8194 = 268500992 pixels exceeds the limit of 268435456"},
        {"32768 x 32768", [] { return edited([](auto& h) { h.Image.Width = h.Image.Height = 32768; }); },
         "image size 32768 x 32768 = 1073741824 pixels exceeds the limit of 268435456"},
        {"2^28 pixels and too little data",
         [] { return edited([](auto& h) { h.Image.Width = h.Image.Height = 16384; h.Image.DataType = 4; }); },
         "image data needs 536870912 bytes at offset 4096, the file has 7552"},
        {"data type 0", [] { return edited([](auto& h) { h.Image.DataType = 0; }); }, "image data type 0" + badType},
        {"data type 3", [] { return edited([](auto& h) { h.Image.DataType = 3; }); }, "image data type 3" + badType},
        {"data type 2^32-1", [] { return edited([](auto& h) { h.Image.DataType = 0xFFFFFFFFu; }); },
         "image data type 4294967295" + badType},
        {"data space 2", [] { return edited([](auto& h) { h.Image.DataSpace = 2; }); },
         "image data space 2 is not 0 (linear) or 1 (LogC)"},
        {"bad magic", [] { return edited([](auto& h) { h.Magic[3] = 'J'; }); },
         "magic is 41 52 52 4a, expected \"ARRI\" (41 52 52 49)"},
        {"bad byte order", [] { return edited([](auto& h) { h.ByteOrder = 0x11223344; }); },
         "byte-order marker is 44 33 22 11, expected 12 34 56 78 or 78 56 34 12"},
    };
    return table;
}

} // namespace ioari::test
