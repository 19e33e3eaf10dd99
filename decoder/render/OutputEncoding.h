#pragma once
// The last stage: the working matrix that takes demosaiced camera-native values to each colour
// space's linear values, the transfer function that encodes them, and the store into the
// caller's sample type.
#include <cstdint>
#include <optional>

#include <Imath/half.h>

#include "render/ColorTransforms.h"
#include "render/LogC3.h"
#include "render/RenderJob.h"

namespace ArriRaw::render {

enum class Transfer { Linear, LogC, LogCFilm, Rec709, Rec2020, Gamma26 };

class OutputEncoding {
public:
    // Matrix from demosaiced values ((code - black) * white balance / full scale, camera native)
    // to the linear values the transfer encodes.
    OutputEncoding(const SourceFormat& source, const RenderSettings& settings);

    const Matrix34& workingMatrix() const noexcept { return working_; }
    Transfer transfer() const noexcept { return transfer_; }

    // Encodes `count` pixels of three linear rows (in place) and stores them to out[0..2], pixel i
    // at out[c][i * step]: 16-bit as round(clamp(v, 0, 1) * 65535), half as is (NaN as 0, clamped
    // to +-65504).
    void encodeAndStore(float* r, float* g, float* b, int count, std::uint16_t* const out[3], int step) const noexcept {
        store16_(*this, r, g, b, count, out, step);
    }
    void encodeAndStore(float* r, float* g, float* b, int count, half* const out[3], int step) const noexcept {
        storeHalf_(*this, r, g, b, count, out, step);
    }

    // The encoding alone (the body every variant inlines).
    ARRIRAW_FORCE_INLINE void encodeRows(float* r, float* g, float* b, int count) const noexcept;

private:
    template <class T>
    using EncodeStore = void (*)(const OutputEncoding&, float*, float*, float*, int, T* const[3], int) noexcept;

    Matrix34 working_{};
    Transfer transfer_ = Transfer::Linear;
    std::optional<LogC3Encoder> logC_;
    float film_[9] = {};
    EncodeStore<std::uint16_t> store16_ = nullptr;
    EncodeStore<half> storeHalf_ = nullptr;
};

// Shoulder that rolls highlights off smoothly towards 1 instead of clipping (linear below 0.7).
float videoShoulder(float linear) noexcept;

} // namespace ArriRaw::render
