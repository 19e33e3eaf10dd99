#pragma once
// Turns a validated file and the settings in force into the renderer's job description. Header
// values that are not set, or make no sense, are replaced here by the decoder's defaults, so the
// renderer sees only usable numbers.
#include "ArriRaw/ArriRawDecoderSettings.h"
#include "core/FileValidation.h"
#include "core/FrameGeometry.h"
#include "render/RenderJob.h"

namespace ArriRaw::core {

render::SourceFormat makeSourceFormat(const ValidatedFile& file) noexcept;

render::RenderSettings makeRenderSettings(const ArriRawDecoderSettings& settings, const FrameGeometry& geometry,
                                          int numThreads) noexcept;

// What the renderer would refuse about the settings alone, refused first and with its message:
// the geometry of the settings, then the render settings made from it, against the active area.
ErrorValue validateSettingsForRender(const ArriRawDecoderSettings& settings) noexcept;

} // namespace ArriRaw::core
