/*
 * Turns one decoded frame into 16-bit RGB codes and gathers the time code, rate, colour tags and
 * clip name that go with them. The codes come from renderPicture or, when it returns none,
 * straight from the samples.
 */
#include "movie/MoviePicture.h"

#include <Imath/half.h>

#include <algorithm>

#include "KelFB/FrameBuffer.h"
#include "movie/MovieColor.h"
#include "picture/PictureRendering.h"

namespace ari {
namespace {

std::vector<std::uint16_t> codesOf(const FramePixels& pixels)
{
    if (!pixels.half) return {pixels.samples.begin(), pixels.samples.end()};
    std::vector<std::uint16_t> codes(pixels.samples.size());
    std::transform(pixels.samples.begin(), pixels.samples.end(), codes.begin(), [](std::uint16_t bits) {
        // The sample is a half's bit pattern, not a number to convert. Adding 0.5 rounds to
        // nearest: 0.5 becomes 32768, and 1.0 or more becomes 65535.
        Imath::half h;
        h.setBits(bits);
        const float value = h;
        // NaN fails both comparisons and lands on 0.
        return static_cast<std::uint16_t>(value > 0 ? std::min(value, 1.0f) * 65535.0f + 0.5f : 0.0f);
    });
    return codes;
}

std::string frameTimeCode(const KelFB::FrameBuffer& fb)
{
    const auto text = readerhost::fieldText(fb, "ARRI-Camera/Master");
    return text && readerhost::parseTimeCode(*text) ? text->substr(0, 11) : std::string();
}

} // namespace

MoviePicture moviePicture(const KelFB::FrameBuffer& fb, FramePixels& pixels, const PictureOptions& options)
{
    MoviePicture picture;
    picture.rgb = renderPicture(fb, true, options, pixels);
    // Taken before codesOf fills the same vector, since movieColorTags must know which way the
    // codes were made.
    const bool review = !picture.rgb.empty();
    if (!review) picture.rgb = codesOf(pixels);
    picture.width = pixels.width;
    picture.height = pixels.height;
    picture.timeCode = frameTimeCode(fb);
    picture.rate = readerhost::projectFrameRate(fb);
    picture.color = movieColorTags(fb, review);
    picture.clipName = readerhost::fieldText(fb, "ARRI-Clip/CameraClipName").value_or("");
    return picture;
}

} // namespace ari
