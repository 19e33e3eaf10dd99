// The module's resampler for --resize: OpenImageIO's own (ImageBufAlgo::resize, its default
// filter for the change of size), on the review codes or, where the frame needs no review
// transform, on the frame's samples.
#include <OpenImageIO/imagebuf.h>
#include <OpenImageIO/imagebufalgo.h>

#include <cstdio>
#include <stdexcept>

#include "ImageEncoder.h"

namespace ari {
namespace {

using OIIO::TypeDesc;

std::vector<std::uint16_t> resized(std::vector<std::uint16_t>& samples, TypeDesc type, int width, int height, int newWidth,
                                   int newHeight)
{
    const OIIO::ImageBuf source(OIIO::ImageSpec(width, height, 3, type), samples.data());
    OIIO::ImageBuf target(OIIO::ImageSpec(newWidth, newHeight, 3, type));
    // One thread: `ari convert` runs frames side by side itself.
    if (!OIIO::ImageBufAlgo::resize(target, source, "", 0, {}, 1)) throw std::runtime_error("cannot resize: " + target.geterror());
    std::vector<std::uint16_t> out(std::size_t(newWidth) * newHeight * 3);
    if (!target.get_pixels(OIIO::ROI::All(), type, out.data())) throw std::runtime_error("cannot resize: " + target.geterror());
    return out;
}

} // namespace
} // namespace ari

extern "C" __attribute__((visibility("default"))) int ariResizeImage(ari::FramePixels* pixels, std::vector<std::uint16_t>* review,
                                                                      int width, int height, char* error, std::size_t errorSize)
{
    try {
        if (review->empty()) {
            pixels->samples = ari::resized(pixels->samples, pixels->half ? OIIO::TypeDesc::HALF : OIIO::TypeDesc::UINT16,
                                           pixels->width, pixels->height, width, height);
        } else {
            *review = ari::resized(*review, OIIO::TypeDesc::UINT16, pixels->width, pixels->height, width, height);
            pixels->samples.clear();  // replaced by the review codes, which the encoders take instead
        }
        pixels->width = width;
        pixels->height = height;
        return 0;
    } catch (const std::exception& failure) {
        std::snprintf(error, errorSize, "%s", failure.what());
        return 1;
    }
}
