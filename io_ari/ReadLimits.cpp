/*
 * Refuses oversized input and output before memory is committed to them. restructureOutput runs
 * the size check first and touches the frame buffer only when it passes, and each refusal leaves
 * through failRead as an exception.
 */
#include "ReadLimits.h"

#include <sys/stat.h>

#include <cstdint>
#include <new>
#include <string>

#include "ReadFailure.h"

namespace ioari {
namespace {

constexpr std::uint64_t rowAlignment = KelFB::FrameBuffer::rowAlignment;  // the stride restructurePlanar gives
constexpr std::uint64_t planes = 3;
constexpr std::uint64_t mebibyte = std::uint64_t{1} << 20;
constexpr std::uint64_t largestFrameFile = (std::uint64_t{1} << 32) - 1 + (std::uint64_t{1} << 28) * 2;

} // namespace

void checkOutputSize(int width, int height, KelFB::FrameBuffer::DataType type, int maxImageMB)
{
    // Widths and heights are ints, so every product below stays far inside 64 bits.
    const std::uint64_t rowBytes = static_cast<std::uint64_t>(width < 0 ? 0 : width) *
                                   KelFB::FrameBuffer::bytesPerSample(type);
    // Rounds the row up to a whole number of alignment units; with a 64-byte unit, a row of 100
    // bytes would take 128. Leaving out the padding would understate the need on each row.
    const std::uint64_t stride = (rowBytes + rowAlignment - 1) / rowAlignment * rowAlignment;
    const std::uint64_t bytes = stride * static_cast<std::uint64_t>(height < 0 ? 0 : height) * planes;
    // A limit of zero or less counts as 1 MiB; it does not switch the check off.
    const std::uint64_t limit = static_cast<std::uint64_t>(maxImageMB < 1 ? 1 : maxImageMB) * mebibyte;
    // The need is rounded up in the message, so a frame one byte over a 4096 MB limit is reported
    // as 4097 MB.
    if (bytes > limit)
        failRead("", "output image " + std::to_string(width) + " x " + std::to_string(height) + " needs " +
                         std::to_string((bytes + mebibyte - 1) / mebibyte) + " MB for its three planes, above the limit of " +
                         std::to_string(limit / mebibyte) + " MB (setting maxImageMB)");
}

void restructureOutput(KelFB::FrameBuffer& fb, int width, int height, KelFB::FrameBuffer::DataType type,
                       int maxImageMB)
{
    checkOutputSize(width, height, type, maxImageMB);
    try {
        fb.restructurePlanar(width, height, {"R", "G", "B"}, type, KelFB::FrameBuffer::TOPLEFT);
    } catch (const std::bad_alloc&) {
        failRead("", "cannot allocate the output image " + std::to_string(width) + " x " + std::to_string(height));
    }
}

void checkFileSize(const std::string& filename)
{
    struct stat status {};
    // Pipes, devices and paths that stat cannot resolve pass unchecked, because st_size says
    // nothing useful about them.
    if (::stat(filename.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return;
    const auto size = static_cast<std::uint64_t>(status.st_size);
    if (size > largestFrameFile)
        failRead("reading metadata: ", "file is " + std::to_string(size) + " bytes, more than the " +
                                           std::to_string(largestFrameFile) + " bytes any header can describe");
}

} // namespace ioari
