#pragma once
// The last stage: the working matrix that takes demosaiced camera-native values to each colour
// space's linear values, the transfer function that encodes them, and the store into the
// caller's sample type.
#include <cstdint>
#include <cstddef>
#include <optional>
#include <type_traits>

#include <Imath/half.h>

#include "render/ColorTransforms.h"
#include "render/LogC3.h"
#include "render/RenderJob.h"

namespace ArriRaw::render {

enum class Transfer { Linear, LogC, LogCFilm, Rec709, Rec2020, Gamma26 };

// What a tile's float planes hold when they reach the store: camera-native values (the working
// matrix comes first, in the same pass), or values the matrix has already taken to the working
// space (before resampling).
enum class StoreInput { CameraNative, Working };

struct EncodeKernels;

class OutputEncoding {
public:
    // Matrix from demosaiced values ((code - black) * white balance / full scale, camera native)
    // to the linear values the transfer encodes. referenceKernels: the scalar baseline kernels
    // (the reference twin of the AVX2 ones) whatever the CPU.
    OutputEncoding(const SourceFormat& source, const RenderSettings& settings, bool referenceKernels = false);

    const Matrix34& workingMatrix() const noexcept { return working_; }
    Transfer transfer() const noexcept { return transfer_; }

    // The working matrix over n pixels of three planes, in place.
    void applyWorkingMatrix(float* r, float* g, float* b, std::size_t n) const noexcept {
        applyMatrix_(*this, r, g, b, n);
    }

    // Encodes a width x height block of three float planes (row stride `stride`) and stores pixel
    // (i, j) at output pixel (x + i, y + j) of `out`, all three channels in one pass over the
    // block: 16-bit as round(clamp(v, 0, 1) * 65535), half as is (NaN as 0, clamped to +-65504).
    // The planes are only read.
    template <class T>
    void encodeAndStore(StoreInput input, const float* const planes[3], std::ptrdiff_t stride, int x, int y,
                        int width, int height, const OutputPlanes<T>& out) const noexcept {
        const Block block{planes, stride, x, y, width, height};
        if constexpr (std::is_same_v<T, half>)
            storeHalf_[int(input)](*this, block, out);
        else
            (streaming_ ? stream16_ : store16_)[int(input)](*this, block, out);
    }

    // Planar 16-bit rows stored with streaming stores where they fill whole 64-byte lines: the
    // lines go to memory without being read first or taking the cache from the tile's working
    // set. Pays on many threads over a frame larger than the cache; one thread keeps the
    // cached stores (the store in progress is not one the caller is reading). The samples are
    // the same either way.
    void setStreamingStores(bool on) noexcept { streaming_ = on; }

    // The encoding alone, in place (the scalar body the baseline kernels inline).
    ARRIRAW_FORCE_INLINE void encodeRows(float* r, float* g, float* b, int count) const noexcept;

    // The working matrix as the kernels apply it (the double matrix rounded to float).
    const float* matrix() const noexcept { return matrix_; }

    struct Block {
        const float* const* planes;
        std::ptrdiff_t stride;
        int x, y, width, height;
    };

private:
    friend struct EncodeKernels;
    template <class T>
    using EncodeStore = void (*)(const OutputEncoding&, const Block&, const OutputPlanes<T>&) noexcept;

    Matrix34 working_{};
    float matrix_[12] = {};
    Transfer transfer_ = Transfer::Linear;
    std::optional<LogC3Encoder> logC_;
    float film_[9] = {};
    void (*applyMatrix_)(const OutputEncoding&, float*, float*, float*, std::size_t) noexcept = nullptr;
    EncodeStore<std::uint16_t> store16_[2] = {};  // by StoreInput
    EncodeStore<std::uint16_t> stream16_[2] = {};
    bool streaming_ = false;
    EncodeStore<half> storeHalf_[2] = {};
};

// Shoulder that rolls highlights off smoothly towards 1 instead of clipping (linear below 0.7).
float videoShoulder(float linear) noexcept;

} // namespace ArriRaw::render
