#pragma once
// The size `--resize` asks of a review output: "WxH" exactly, or "N%" of the frame's size.
#include <string>

namespace ari {

struct ReviewSize {
    int width = 0, height = 0;  // "WxH"
    int percent = 0;            // "N%"
    bool empty() const { return width == 0 && percent == 0; }
};

// Throws UsageError for anything but "WxH" (1..65535 each) or "N%" (1..1000).
ReviewSize parseReviewSize(const std::string& text);

// The output size of a frame of `width` x `height`: at least one pixel each way.
struct PixelSize {
    int width, height;
};
PixelSize reviewPixelSize(const ReviewSize& size, int width, int height);

} // namespace ari
