#pragma once
// LogC3 at EI 800 in its normalised-sensor-signal form: the encoding of data-space-1 files.
// Written for the file writer on its own, from the curve's published constants, so that the
// writer and the renderer's decoder check each other rather than share a mistake.
#include <cmath>

namespace ArriRaw::writer {

class LogC3SensorEncoder {
public:
    LogC3SensorEncoder() noexcept {
        const double sb = 16.0 / 4095.0, sg0 = 0.01, g0 = (500.0 / 1023.0) * 0.525, o0 = 400.0 / 1023.0;
        const double cut = 1.0 / 9.0, ls = 1.0 / (cut * std::log(10.0)), lo = std::log10(cut) - ls * cut;
        const double gain = 800.0 / 400.0;
        const double sg = sg0 / gain;
        const double g = g0 * (1.0 + std::log2(gain) * (0.89 - 1.0) / 3.0);
        double o = o0, n0 = 0.0;
        for (int i = 0; i < 3; ++i) {
            n0 = ((95.0 / 1023.0 - o) / g - lo) / ls;
            o = o0 - g * std::log10(1.0 + n0);
        }
        a_ = 1.0 / sg;
        b_ = n0 - sb / sg;
        c_ = g;
        d_ = o;
        e_ = ls * a_ * g;
        f_ = g * (ls * b_ + lo) + o;
        cut_ = (cut - b_) / a_;
    }

    // Sensor signal s (0..1 of full scale, black included) to the encoded value t.
    double encode(double s) const noexcept { return s > cut_ ? c_ * std::log10(a_ * s + b_) + d_ : e_ * s + f_; }

private:
    double a_, b_, c_, d_, e_, f_, cut_;
};

} // namespace ArriRaw::writer
