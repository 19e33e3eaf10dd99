// The module's read-back for `ari convert --verify`: the first image of a file opened and its
// every pixel read through OpenImageIO, so a file cut short or damaged fails.
#include <OpenImageIO/imageio.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ModuleBoundary.h"

namespace ari {
namespace {

// A header may claim any size: beyond this (16 bytes of each of 4 channels of 64k x 16k) the file
// is refused, not read.
constexpr std::uint64_t maxImageBytes = 1ull << 36;

std::string reasonOr(std::string reason, const char* fallback)
{
    while (!reason.empty() && reason.back() == '\n') reason.pop_back();
    return reason.empty() ? fallback : reason;
}

void readWholeImage(const char* path)
{
    auto input = OIIO::ImageInput::open(path);
    if (!input) throw std::runtime_error(reasonOr(OIIO::geterror(), "not an image OpenImageIO reads"));
    input->threads(1);  // --verify runs files side by side
    const OIIO::ImageSpec& imageSpec = input->spec();
    const auto bytes = static_cast<std::uint64_t>(imageSpec.image_bytes(true));
    if (bytes == 0 || bytes > maxImageBytes)
        throw std::runtime_error("its header claims " + std::to_string(bytes) + " bytes of pixels");
    std::vector<std::byte> pixels(static_cast<std::size_t>(bytes));
    if (!input->read_image(0, 0, 0, imageSpec.nchannels, OIIO::TypeDesc::UNKNOWN, pixels.data()))
        throw std::runtime_error(reasonOr(input->geterror(), "its pixels do not read"));
}

} // namespace
} // namespace ari

extern "C" __attribute__((visibility("default"))) int ariReadBackImage(const char* path, char* error,
                                                                         std::size_t errorSize)
{
    return ari::errorsAsText(error, errorSize, [&] { ari::readWholeImage(path); });
}
