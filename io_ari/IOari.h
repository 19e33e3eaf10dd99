#pragma once
// The ARRIRAW reader the plug-in hands to the host: its settings record, its named settings, the
// image probe and the frame decode.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "KelFB/StreamingFrameBufferIO.h"

namespace ArriRaw {
class StoredRows;
}

// In namespace KelFB because the host looks its readers up there, by that name; everything behind
// it (settings names, start-up options, the read steps) lives in namespace ioari.
namespace KelFB {

class IOari : public StreamingFrameBufferIO {
public:
    IOari(IOType ioMethod, unsigned long ioSize, int ioMaxAsync);
    ~IOari() override;

    std::string about() const override;
    void readImage(FrameBuffer& fb, const std::string& filename, const ReadRequest& request) const override;
    // The reader cannot write: does nothing.
    void writeImage(const FrameBuffer& fb, const std::string& filename, const WriteRequest& request) const override;
    void getImageInfo(const std::string& filename, FBInfo& info) const override;

    // Names the reader does not know go unchanged to the base class of the same kind.
    bool getBoolAttribute(const std::string& name) const override;
    void setBoolAttribute(const std::string& name, bool value) override;
    int getIntAttribute(const std::string& name) const override;
    void setIntAttribute(const std::string& name, int value) override;
    std::string getStringAttribute(const std::string& name) const override;
    void setStringAttribute(const std::string& name, const std::string& value) override;
    double getDoubleAttribute(const std::string& name) const override;
    void setDoubleAttribute(const std::string& name, double value) const override;

    void init();
    // -1 picks automaticThreads() of the hardware count; every other value is stored as given.
    void setThreads(int n);
    int threads() const noexcept { return threads_.load(std::memory_order_relaxed); }
    // Three quarters of the hardware threads, rounded: 8 gives 6, 0 (unknown) gives 0.
    static int automaticThreads(unsigned hardwareThreads) noexcept;

    // The fast path: fills width x height samples at the top-left of the three planes (16-bit,
    // at least that size, any pixel step) with a quick bilinear demosaic of the stored sensor
    // values scaled to 16 bits, with no colour processing. The planes' sample (0, 0) is stored
    // pixel (areaX, areaY); the caller has checked that the filled part lies inside the raster.
    // Neighbours beyond the raster's edges are mirrored back into it.
    struct StoredArea {
        const ArriRaw::StoredRows& rows;
        int areaX;
        int areaY;
        int width;
        int height;
    };
    static void decode12Packed(FrameBuffer* r, FrameBuffer* g, FrameBuffer* b, const StoredArea& area);

    // Every setting, read once at the start of a probe or decode, so that one call never sees two
    // values of the same setting. (A host changing settings meanwhile may still be half seen: the
    // fields are independent.)
    struct Settings {
        int debayerMode;
        int sdkDebayerMode;
        int colorSpace;
        int downScaleMode;
        double anamorphFactor;
        int sharpness;
        int proxyFactor;
        int iso;
        int threads;
        bool colorimetricMode;
        int maxImageMB;  // cap on the output planes of one decode, in MiB
    };
    Settings settings() const noexcept;

private:
    // Each field is atomic so that a host may change settings on one thread while another
    // decodes; relaxed order suffices because every field is independent.
    std::atomic<int> debayerMode_;
    std::atomic<int> sdkDebayerMode_;
    std::atomic<int> colorSpace_;
    std::atomic<int> downScaleMode_;
    mutable std::atomic<double> anamorphFactor_;  // the host's double setter is const
    std::atomic<int> sharpness_;
    std::atomic<int> proxyFactor_;
    std::atomic<int> iso_;
    std::atomic<int> threads_;
    std::atomic<bool> colorimetricMode_;
    std::atomic<int> maxImageMB_;
    mutable std::atomic<bool> versionWarningShown_;  // set by exchange: the warning appears once

};

} // namespace KelFB
