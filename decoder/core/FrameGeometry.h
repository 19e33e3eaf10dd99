#pragma once
// The size a frame renders to, from the active area and the settings, in a fixed order:
// down-scale mode (with its aspect crop), proxy, anamorphic stretch. getFinalDimensions and the
// render both come here, so what is reported is what is rendered.
#include "ArriRaw/ArriRawDecoderSettings.h"
#include "ArriRaw/ErrorValue.h"
#include "render/RenderJob.h"

namespace ArriRaw::core {

struct GeometryRequest {
    int activeWidth = 0, activeHeight = 0;  // usable active area, even sizes
    int downscaleMode = 0;                  // named mode 0..108 or NATIVE_ACTIVE
    bool proxyMode = false;
    int proxyFactor = 2;                    // 2 or 3
    double anamorphFactor = 1.0;
};

struct FrameGeometry {
    render::Rect crop;     // part of the active area that fills the frame (area coordinates)
    int proxyDivisor = 1;  // 1, 2 or 4
    int width = 0, height = 0;
};

// 2 * round(v / 2), never below 2: every size the decoder hands out is even and non-empty.
int roundEven(double v) noexcept;

// Refuses a named mode made for another active width.
ErrorValue computeFrameGeometry(const GeometryRequest& request, FrameGeometry& out) noexcept;

// The geometry of the file and the settings that setFromFileHeader made for it.
ErrorValue frameGeometryFor(const ArriRawDecoderSettings& settings, FrameGeometry& out) noexcept;

} // namespace ArriRaw::core
