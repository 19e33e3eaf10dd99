/*
 * Turns stored raw codes into linear, white-balanced mosaic samples for a requested rectangle. The
 * constructor does the costly work once: it tabulates the linear value of each code and derives
 * the code from which a sample counts as clipped. Each fill then unpacks one raster row at a time,
 * looks its codes up in that table and multiplies by the gain of the sample's colour. Fill changes
 * no member, only the buffers and flags its caller passes in.
 */
#include "render/MosaicSource.h"

#include <algorithm>
#include <cmath>

#include "render/LogC3.h"

namespace ArriRaw::render {

// The edge sample is not repeated: with size 4, -1 gives 1 and 4 gives 2. The period 2 * (size -
// 1) is even, so a mirrored position keeps its parity and with it its Bayer colour.
int mirrorIndex(int v, int size) noexcept {
    // A size of 1 would make the period 0 and the modulo below undefined.
    if (size <= 1) return 0;
    const int period = 2 * (size - 1);
    int m = v % period;
    // The remainder of a negative v is negative or zero in C++, so it is moved into [0, period).
    if (m < 0) m += period;
    return m < size ? m : period - m;
}

MosaicSource::MosaicSource(const SourceFormat& source, const RenderSettings& settings, const std::uint8_t* file,
                           std::size_t fileSize)
    : unpacker_(source, file, fileSize), area_(source.area), cropX_(settings.crop.x), cropY_(settings.crop.y) {
    rasterPhase_ = rasterPhase(source.cfa);
    for (int c = 0; c < 3; ++c) gain_[c] = source.whiteBalanceApplied ? 1.0f : source.whiteBalance[c];

    const int maxCode = source.dataType == 4 ? 65535 : 4095;
    const double full = source.whiteLevel, black = source.blackLevel;
    linear_.resize(std::size_t(maxCode) + 1);
    const LogC3Curve sensorCurve(800);
    for (int code = 0; code <= maxCode; ++code) {
        double v = code;
        // The curve works on codes normalised to 1; scaling back to code units lets the black and
        // white levels apply as they do to linear data.
        if (source.dataSpace == 1) v = double(maxCode) * sensorCurve.sensor.decode(double(code) / maxCode);
        linear_[std::size_t(code)] = static_cast<float>((v - black) / full);
    }
    // Capped so that a white level above the largest code still leaves that code clipped.
    const double white = std::min<double>(full, maxCode);
    const double clipCode = source.dataSpace == 1 ? std::round(maxCode * sensorCurve.sensor.encode(white / maxCode)) : white;
    clipCode_ = static_cast<std::uint16_t>(std::clamp(clipCode, 0.0, double(maxCode)));
    // Read from the same table as the samples, so the clip levels match what fill writes for this
    // code.
    const float clippedValue = linear_[clipCode_];
    for (int c = 0; c < 3; ++c) clip_.channel[c] = clippedValue * gain_[c];
    clip_.full = std::max({clip_.channel[0], clip_.channel[1], clip_.channel[2]});
}

int MosaicSource::mirrorX(int areaX) const noexcept {
    return mirrorIndex(areaX, area_.width);
}
int MosaicSource::mirrorY(int areaY) const noexcept {
    return mirrorIndex(areaY, area_.height);
}

CfaPhase MosaicSource::phaseAt(int cropX, int cropY) const noexcept {
    return rasterPhase_.shifted(area_.x + cropX_ + cropX, area_.y + cropY_ + cropY);
}

CfaPhase MosaicSource::fill(int x0, int y0, int width, int height, float* dst, std::ptrdiff_t stride,
                            std::vector<std::uint16_t>& codes, bool& clipped, std::uint8_t* clipMask,
                            std::uint8_t* clippedRows) const {
    // Area columns this rectangle reads after mirroring: one contiguous run.
    const int ax0 = cropX_ + x0, ax1 = cropX_ + x0 + width;  // [ax0, ax1) before mirroring
    const bool inside = ax0 >= 0 && ax1 <= area_.width;
    int lo = area_.width, hi = -1;
    if (inside) {
        lo = ax0;
        hi = ax1 - 1;
    } else {
        for (int x = ax0; x < ax1; ++x) {
            const int m = mirrorX(x);
            lo = std::min(lo, m);
            hi = std::max(hi, m);
        }
    }
    // Columns [left, right) of the rectangle lie inside the area and read their codes in order;
    // only those outside it are mirrored.
    const int left = std::clamp(-ax0, 0, width), right = std::clamp(area_.width - ax0, left, width);
    // For an area 100 wide, ax0 = -3 and width = 10 give left = 3, right = 10 and columns 0 to 6,
    // a run of 7.
    const int run = hi - lo + 1;
    if (codes.size() < std::size_t(run)) codes.resize(std::size_t(run));
    const CfaPhase phase = phaseAt(x0, y0);
    for (int y = 0; y < height; ++y) {
        const int rasterRow = area_.y + mirrorY(cropY_ + y0 + y);
        unpacker_.unpack(rasterRow, area_.x + lo, run, codes.data());
        // Every code of the run is read below, so its maximum says whether the row clips.
        std::uint16_t top = 0;
        for (int i = 0; i < run; ++i) top = codes[std::size_t(i)] > top ? codes[std::size_t(i)] : top;
        if (clippedRows) clippedRows[y] = top >= clipCode_;
        if (top >= clipCode_) {
            clipped = true;
            if (clipMask) {
                std::uint8_t* k = clipMask + std::ptrdiff_t(y) * stride;
                const std::uint16_t* c = codes.data();
                for (int x = 0; x < left; ++x) k[x] = c[mirrorX(ax0 + x) - lo] >= clipCode_;
                for (int x = left; x < right; ++x) k[x] = c[ax0 + x - lo] >= clipCode_;
                for (int x = right; x < width; ++x) k[x] = c[mirrorX(ax0 + x) - lo] >= clipCode_;
            }
        } else if (clipMask && !clippedRows) {
            // With clippedRows the mask row is left unwritten, so the caller must check
            // clippedRows before reading it.
            std::fill_n(clipMask + std::ptrdiff_t(y) * stride, width, std::uint8_t{0});
        }
        float* d = dst + std::ptrdiff_t(y) * stride;
        // Colours along this row alternate between two gains.
        const float g0 = gain_[phase.colorAt(0, y)], g1 = gain_[phase.colorAt(1, y)];
        const float* lut = linear_.data();
        const std::uint16_t* c = codes.data();
        for (int x = 0; x < left; ++x) d[x] = lut[c[mirrorX(ax0 + x) - lo]] * ((x & 1) ? g1 : g0);
        {
            // The columns inside the area: codes[x + ax0 - lo], two gains in turn.
            const std::uint16_t* inner = c + (ax0 - lo);
            int x = left;
            // An odd start is taken alone so that the pairs below begin on an even x, which takes
            // g0.
            if (x < right && (x & 1)) {
                d[x] = lut[inner[x]] * g1;
                ++x;
            }
            for (; x + 1 < right; x += 2) {
                d[x] = lut[inner[x]] * g0;
                d[x + 1] = lut[inner[x + 1]] * g1;
            }
            if (x < right) d[x] = lut[inner[x]] * g0;
        }
        for (int x = right; x < width; ++x) d[x] = lut[c[mirrorX(ax0 + x) - lo]] * ((x & 1) ? g1 : g0);
    }
    return phase;
}

} // namespace ArriRaw::render
