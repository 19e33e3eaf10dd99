/*
 * Keeps the state that renders share: a copy of the settings, a flag saying they were accepted,
 * the thread count and the render mode. Setup must succeed before the final size can be asked for;
 * that size comes from the stored settings through the core geometry code, not from the width and
 * height passed in.
 */
#include "ArriRaw/ArriRawDecoder.h"

#include <algorithm>

#include "core/FrameGeometry.h"
#include "core/RenderJobBuilder.h"

namespace ArriRaw {

namespace {
constexpr int maxCpus = 1024;
}

ArriRawDecoder::ArriRawDecoder() noexcept = default;
ArriRawDecoder::~ArriRawDecoder() = default;

ErrorValue ArriRawDecoder::setRenderMode(RenderMode mode) noexcept {
    if (mode != RENDER_CPU) return fail("render mode %d is not 0 (CPU)", int(mode));
    renderMode_ = mode;
    return {};
}

ErrorValue ArriRawDecoder::setNumCpus(int cpus) noexcept {
    // Clamped rather than refused: -3 is stored as 0 and 5000 as 1024, and getNumCpus returns the
    // stored number.
    numCpus_ = std::clamp(cpus, 0, maxCpus);
    return {};
}

int ArriRawDecoder::getNumCpus() const noexcept { return numCpus_; }

ErrorValue ArriRawDecoder::setup(const ArriRawDecoderSettings& settings) noexcept {
    if (!settings.fileGeometry().known) return fail("decoder settings must be filled by setFromFileHeader first");
    // Both checks run before the assignment, so a refused call keeps the earlier settings and
    // flag.
    if (auto e = core::validateSettingsForRender(settings)) return e;
    settings_ = settings;
    isSetUp_ = true;
    return {};
}

ErrorValue ArriRawDecoder::getSetup(ArriRawDecoderSettings& settings) const noexcept {
    // Copied before the check, so a decoder that is not set up still hands out its default
    // settings along with the error.
    settings = settings_;
    if (!isSetUp_) return fail("decoder is not set up");
    return {};
}

ErrorValue ArriRawDecoder::getFinalDimensions(int width, int height, int& outWidth, int& outHeight) const noexcept {
    outWidth = 0;
    outHeight = 0;
    if (!isSetUp_) return fail("decoder is not set up");
    const auto& file = settings_.fileGeometry();
    // The size only confirms that the caller means the same file.
    if (width != file.rasterWidth || height != file.rasterHeight)
        return fail("image size %d x %d is not the %d x %d of the file the decoder was set up for", width, height,
                          file.rasterWidth, file.rasterHeight);
    core::FrameGeometry geometry;
    if (auto e = core::frameGeometryFor(settings_, geometry)) return e;
    outWidth = geometry.width;
    outHeight = geometry.height;
    return {};
}

} // namespace ArriRaw
