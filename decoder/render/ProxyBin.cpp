/*
 * Sums the samples of each divisor x divisor block by filter colour and scales the sums to
 * averages, one RGB pixel per block.
 */
#include "render/ProxyBin.h"

namespace ArriRaw::render {

void binMosaic(const MosaicView& in, int divisor, const RgbView& out) noexcept {
    // Per block: divisor^2 / 4 red, / 2 green, / 4 blue samples, whatever the phase.
    const float quarter = 4.0f / float(divisor * divisor), half = 2.0f / float(divisor * divisor);
    // Divisor 2 sums 1, 2 and 1 samples, giving scales 1, 1/2 and 1; divisor 4 sums 4, 8 and 4,
    // giving 1/4, 1/8 and 1/4.
    const float scale[3] = {quarter, half, quarter};
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            float sum[3] = {0, 0, 0};
            for (int j = 0; j < divisor; ++j) {
                const int Y = y * divisor + j;
                const float* row = in.row(Y);
                for (int i = 0; i < divisor; ++i) {
                    const int X = x * divisor + i;
                    sum[in.cfa.colorAt(X, Y)] += row[X];
                }
            }
            for (int c = 0; c < 3; ++c) out.row(c, y)[x] = sum[c] * scale[c];
        }
}

} // namespace ArriRaw::render
