#include "PpmEncoder.h"

#include <netpbm/pam.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <stdexcept>

#include "SampleCodes.h"

namespace ari {

std::vector<unsigned char> encodePpm(const FramePixels& pixels, const std::vector<std::uint16_t>& review, int bits)
{
    static std::once_flag initialised;
    std::call_once(initialised, [] { pm_init("ari", 0); });

    // libnetpbm ends the process on a write error, so it writes into memory sized for the whole
    // file (a header of at most 64 bytes, then the samples), which cannot fail.
    const std::size_t sampleBytes = bits == 8 ? 1 : 2;
    std::vector<unsigned char> buffer(std::size_t(pixels.width) * pixels.height * 3 * sampleBytes + 128);
    FILE* memory = fmemopen(buffer.data(), buffer.size(), "w");
    if (!memory) throw std::runtime_error(std::string("cannot encode PPM: ") + std::strerror(errno));
    std::setvbuf(memory, nullptr, _IONBF, 0);

    struct pam out;
    std::memset(&out, 0, sizeof out);
    out.size = sizeof out;
    out.len = PAM_STRUCT_SIZE(tuple_type);
    out.file = memory;
    out.format = RPPM_FORMAT;
    out.plainformat = 0;
    out.width = pixels.width;
    out.height = pixels.height;
    out.depth = 3;
    out.maxval = bits == 8 ? 255 : 65535;
    std::strcpy(out.tuple_type, PAM_PPM_TUPLETYPE);
    pnm_writepaminit(&out);

    tuple* row = pnm_allocpamrow(&out);
    const bool reviewed = !review.empty();
    for (int y = 0; y < pixels.height; ++y) {
        for (int x = 0; x < pixels.width; ++x)
            for (int c = 0; c < 3; ++c) {
                const std::size_t i = (std::size_t(y) * pixels.width + x) * 3 + c;
                const std::uint16_t code = reviewed ? review[i] : sixteenBitCode(pixels, i);
                row[x][c] = bits == 8 ? eightBitCode(code) : code;
            }
        pnm_writepamrow(&out, row);
    }
    pnm_freepamrow(row);
    const long size = std::ftell(memory);
    std::fclose(memory);
    if (size <= 0 || static_cast<std::size_t>(size) >= buffer.size())
        throw std::runtime_error("cannot encode PPM: the encoded image does not fit its buffer");
    buffer.resize(static_cast<std::size_t>(size));
    return buffer;
}

} // namespace ari
