// The module's resampler for --resize: OpenImageIO's own (ImageBufAlgo::resize, its default
// filter for the change of size, on the frame's share of threads), on the review codes or, where the frame needs no review
// transform, on the frame's samples.
#include <OpenImageIO/imagebuf.h>
#include <OpenImageIO/imagebufalgo.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/ModuleBoundary.h"
#include "picture/OiioModule.h"

namespace ari {
namespace {

using OIIO::TypeDesc;

template <class Samples>
std::vector<std::uint16_t> resized(Samples& samples, TypeDesc type, int width, int height, int newWidth,
                                   int newHeight, int threads)
{
    const OIIO::ImageBuf source(OIIO::ImageSpec(width, height, 3, type), samples.data());
    OIIO::ImageBuf target(OIIO::ImageSpec(newWidth, newHeight, 3, type));
    // The frame's share of the machine, as its decode has: the filter costs about 2 s of one core
    // for a 2880x1620 frame, more than the decode and the encode together. Bands of rows on our
    // own threads, each resized with one: OpenImageIO's pool is held at one thread by the encoder.
    const int count = std::clamp(threads, 1, std::max(1, newHeight));
    std::vector<std::string> errors(static_cast<std::size_t>(count));
    {
        std::vector<std::jthread> bands;
        for (int band = 0; band < count; ++band) {
            bands.emplace_back([&, band] {
                const OIIO::ROI rows(0, newWidth, newHeight * band / count, newHeight * (band + 1) / count, 0, 1, 0, 3);
                if (!OIIO::ImageBufAlgo::resize(target, source, "", 0, rows, 1))
                    errors[static_cast<std::size_t>(band)] = target.geterror();
            });
        }
    }
    for (const auto& error : errors)
        if (!error.empty()) throw std::runtime_error("cannot resize: " + error);
    std::vector<std::uint16_t> out(std::size_t(newWidth) * newHeight * 3);
    if (!target.get_pixels(OIIO::ROI::All(), type, out.data())) throw std::runtime_error("cannot resize: " + target.geterror());
    return out;
}

} // namespace
} // namespace ari

extern "C" __attribute__((visibility("default"))) int ariResizeImage(ari::FramePixels* pixels, std::vector<std::uint16_t>* review,
                                                                      int width, int height, int threads, char* error, std::size_t errorSize)
{
    return ari::errorsAsText(error, errorSize, [&] {
        if (review->empty()) {
            const std::vector<std::uint16_t> samples = ari::resized(
                pixels->samples, pixels->half ? OIIO::TypeDesc::HALF : OIIO::TypeDesc::UINT16, pixels->width, pixels->height,
                width, height, threads);
            pixels->samples.assign(samples.begin(), samples.end());
        } else {
            *review = ari::resized(*review, OIIO::TypeDesc::UINT16, pixels->width, pixels->height, width, height, threads);
            pixels->samples.clear();  // replaced by the review codes, which the encoders take instead
        }
        pixels->width = width;
        pixels->height = height;
    });
}
