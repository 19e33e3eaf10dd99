/*
 * Turns the --resize text into a ReviewSize and that into pixel counts for one frame.
 */
#include "picture/ReviewSize.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

#include "base/NumberText.h"
#include "base/UsageError.h"

namespace ari {
namespace {

std::optional<int> wholeNumber(std::string_view text, int limit)
{
    const auto value = numberFromText<int>(text);
    if (!value || *value < 1 || *value > limit) return std::nullopt;
    return value;
}

} // namespace

ReviewSize parseReviewSize(const std::string& text)
{
    const std::string_view view = text;
    ReviewSize size;
    if (view.ends_with('%')) {
        // A refused number leaves `size` empty, and the one check after both branches turns that
        // into the error.
        if (const auto percent = wholeNumber(view.substr(0, view.size() - 1), 1000)) size.percent = *percent;
    } else if (const std::size_t x = view.find('x'); x != std::string_view::npos) {
        const auto width = wholeNumber(view.substr(0, x), 65535), height = wholeNumber(view.substr(x + 1), 65535);
        if (width && height) size = {*width, *height, 0};
    }
    if (size.empty()) throw UsageError("--resize takes WxH (1 to 65535 each) or N% (1 to 1000), got '" + text + "'");
    return size;
}

PixelSize reviewPixelSize(const ReviewSize& size, int width, int height)
{
    // A zero side takes the frame's own, so an empty size gives back the frame's size.
    if (size.percent == 0) return {size.width == 0 ? width : size.width, size.height == 0 ? height : size.height};
    // Rounds to nearest: 50% of 1081 is 540.5 and gives 541. 1% of 20 is 0.2, which rounds to 0
    // and is lifted to 1.
    const auto scaled = [&](int n) { return std::max(1, static_cast<int>(std::lround(n * (size.percent / 100.0)))); };
    return {scaled(width), scaled(height)};
}

} // namespace ari
