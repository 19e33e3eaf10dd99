#pragma once
// How a frame is rendered: debayer tier, colour space, down-scale mode, anamorphic factor,
// sharpness, proxy and exposure index. Every setter validates; a refused value leaves the setting
// as it was and returns an error whose message says why.
#include "ArriRaw/Enums.h"
#include "ArriRaw/ErrorValue.h"
#include "ArriRaw/Export.h"
#include "ArriRaw/Limits.h"

namespace ArriRaw {

class RawImageMetadata;

class ARRIRAW_API ArriRawDecoderSettings {
public:
    ArriRawDecoderSettings() noexcept;

    // Takes the defaults and the file's geometry from a parsed header.
    ErrorValue setFromFileHeader(const RawImageMetadata& metadata) noexcept;

    ErrorValue setDeBayeringMode(DeBayeringMode mode) noexcept;
    ErrorValue setColorSpace(ColorSpace space) noexcept;
    ErrorValue setDownscaleMode(DownscaleMode mode) noexcept;
    ErrorValue setAnamorphFactor(double factor) noexcept;
    ErrorValue setSharpness(int sharpness) noexcept;
    ErrorValue setProxyFactor(int factor) noexcept;
    void setProxyMode(bool on) noexcept;
    ErrorValue setISO(int exposureIndex) noexcept;

    DeBayeringMode getDeBayeringMode() const noexcept;
    ColorSpace getColorSpace() const noexcept;
    DownscaleMode getDownscaleMode() const noexcept;
    double getAnamorphFactor() const noexcept;
    int getSharpness() const noexcept;
    int getProxyFactor() const noexcept;
    bool getProxyMode() const noexcept;
    int getISO() const noexcept;

    // The file these settings were made for (valid after setFromFileHeader).
    struct FileGeometry {
        bool known = false;
        int rasterWidth = 0, rasterHeight = 0;
        int activeX = 0, activeY = 0, activeWidth = 0, activeHeight = 0;
    };
    const FileGeometry& fileGeometry() const noexcept { return geometry_; }

private:
    FileGeometry geometry_;
    DeBayeringMode debayer_ = ADA_5_SW;
    ColorSpace colorSpace_ = LogC_WideGamut;
    DownscaleMode downscale_ = NATIVE_ACTIVE;
    double anamorphFactor_ = 1.0;
    int sharpness_ = limits::defaultSharpness;
    int proxyFactor_ = limits::defaultProxyFactor;
    bool proxyMode_ = false;
    int iso_ = limits::defaultIso;
};

} // namespace ArriRaw
