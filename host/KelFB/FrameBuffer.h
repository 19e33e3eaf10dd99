#pragma once
// A frame buffer is one plane of pixels plus the frame's attributes and colour tagging. A planar
// image is a chain of planes: the first one owns the attributes, each plane links to the next.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KelExc/Export.h"
#include "KelFB/FBAttribute.h"
#include "KelMath/Chromaticities.h"

namespace KelFB {

class KEL_API FrameBuffer {
public:
    enum DataType : int { UCHAR = 1, USHORT = 2, FLOAT = 3, HALF = 4 };
    // Where row 0 and column 0 of the stored pixels are meant to be shown.
    enum Orientation : int { NATURAL = 0, TOPLEFT = 1, TOPRIGHT = 2, BOTTOMRIGHT = 3 };
    // Rows start on this boundary: the row stride is the row's bytes rounded up to it.
    static constexpr std::size_t rowAlignment = 64;

    FrameBuffer();
    ~FrameBuffer();
    FrameBuffer(const FrameBuffer&) = delete;
    FrameBuffer& operator=(const FrameBuffer&) = delete;

    static std::size_t bytesPerSample(DataType type);

    // Makes this buffer the first of one plane per channel name, each width x height samples of
    // `type` in rows of scanlineSize() bytes. A buffer that already has planes of this size, type
    // and number keeps them, contents and all (only names and orientation change), so that a host
    // reading frame after frame into one buffer pays for its memory once; any other call gives
    // fresh zero-filled planes of pixel step 1. Throws std::invalid_argument for a size <= 0, an
    // unknown type, or no channels; std::bad_alloc when the planes do not fit. Attributes, pixel
    // aspect ratio and colour tagging stay as they were.
    void restructurePlanar(int width, int height, const std::vector<std::string>& channelNames,
                           DataType type, Orientation orientation);

    // Makes this buffer the first of one plane per channel name over memory the caller owns and
    // keeps alive: plane c starts at origins[c], rows are scanlineSize bytes apart and pixels
    // pixelStep samples apart. An interleaved RGB buffer p is three planes at p, p + 1 sample and
    // p + 2 samples with step 3. A later restructurePlanar of the same geometry keeps writing
    // there. Throws std::invalid_argument for a size <= 0, an unknown type, no channels, a null or
    // misaligned origin, a step below 1, or rows too short for width pixels of that step.
    void mapPlanar(int width, int height, const std::vector<std::string>& channelNames, DataType type,
                   Orientation orientation, const std::vector<unsigned char*>& origins, std::size_t scanlineSize,
                   int pixelStep);

    int width() const noexcept { return width_; }
    int height() const noexcept { return height_; }
    DataType dataType() const noexcept { return dataType_; }
    const std::string& channelName() const noexcept { return channelName_; }
    std::size_t scanlineSize() const noexcept { return stride_; }
    std::size_t planeSize() const noexcept { return stride_ * static_cast<std::size_t>(height_); }
    // Samples from one pixel of this plane to the next in a row: 1 for the planes this buffer
    // allocates, more for planes mapped over an interleaved buffer.
    int pixelStep() const noexcept { return pixelStep_; }
    // Whether the planes are memory the caller owns (mapPlanar) rather than this buffer's.
    bool mapsCallerMemory() const noexcept { return pixels_ != nullptr && !storage_; }
    Orientation orientation() const noexcept { return orientation_; }
    void setOrientation(Orientation orientation) noexcept { orientation_ = orientation; }

    // Sample x of row y is scanline<T>(y)[x * pixelStep()].
    unsigned char* pixels() noexcept { return pixels_; }
    const unsigned char* pixels() const noexcept { return pixels_; }
    template <class T> T* pixels() noexcept { return reinterpret_cast<T*>(pixels_); }
    template <class T> const T* pixels() const noexcept { return reinterpret_cast<const T*>(pixels_); }
    template <class T> T* scanline(int y) noexcept { return reinterpret_cast<T*>(pixels_ + stride_ * std::size_t(y)); }
    template <class T> const T* scanline(int y) const noexcept
    {
        return reinterpret_cast<const T*>(pixels_ + stride_ * std::size_t(y));
    }

    FrameBuffer* nextPlane() noexcept { return next_.get(); }
    const FrameBuffer* nextPlane() const noexcept { return next_.get(); }
    int numPlanes() const noexcept;

    // Attributes, in the order they were added.
    const std::vector<std::unique_ptr<FBAttribute>>& attributes() const noexcept { return attributes_; }
    FBAttribute* findAttribute(const std::string& name) const noexcept;
    void deleteAttribute(const std::string& name) noexcept;
    void clearAttributes() noexcept { attributes_.clear(); }
    // Replaces an attribute of the same name: removes it, then appends the new one at the end.
    template <class T>
    TypedFBAttribute<T>* newAttribute(const std::string& name, T value)
    {
        deleteAttribute(name);
        auto attribute = std::make_unique<TypedFBAttribute<T>>(name, std::move(value));
        auto* raw = attribute.get();
        attributes_.push_back(std::move(attribute));
        return raw;
    }
    template <class T>
    const TypedFBAttribute<T>* attribute(const std::string& name) const noexcept
    {
        return dynamic_cast<const TypedFBAttribute<T>*>(findAttribute(name));
    }

    // Also keeps the float attribute "PixelAspectRatio".
    void setPixelAspectRatio(float ratio);
    float pixelAspectRatio() const noexcept { return pixelAspectRatio_; }

    // Colour tagging of the frame.
    void setTransferFunction(const std::string& name) { transferFunction_ = name; }
    const std::string& transferFunction() const noexcept { return transferFunction_; }
    void setPrimaryColorSpace(const std::string& name) { primaryColorSpace_ = name; }
    const std::string& primaryColorSpace() const noexcept { return primaryColorSpace_; }
    void setPrimaries(const KelMath::Chromaticities<float>& primaries) { primaries_ = primaries; }
    const std::optional<KelMath::Chromaticities<float>>& primaries() const noexcept { return primaries_; }
    void setRGBToXYZMatrix(const float matrix[16]);
    const std::optional<std::array<float, 16>>& rgbToXYZMatrix() const noexcept { return rgbToXYZ_; }

private:
    bool hasGeometry(int width, int height, std::size_t channels, DataType type) const noexcept;
    void reshape(int width, int height, const std::vector<std::string>& channelNames, DataType type,
                 Orientation orientation, std::vector<std::shared_ptr<unsigned char>> storage,
                 const std::vector<unsigned char*>& origins, std::size_t stride, int pixelStep);

    int width_ = 0;
    int height_ = 0;
    DataType dataType_ = USHORT;
    std::string channelName_;
    std::size_t stride_ = 0;
    Orientation orientation_ = TOPLEFT;
    int pixelStep_ = 1;
    unsigned char* pixels_ = nullptr;
    std::shared_ptr<unsigned char> storage_;  // the plane's own memory; empty over caller memory
    std::unique_ptr<FrameBuffer> next_;

    std::vector<std::unique_ptr<FBAttribute>> attributes_;
    float pixelAspectRatio_ = 1.0f;
    std::string transferFunction_;
    std::string primaryColorSpace_;
    std::optional<KelMath::Chromaticities<float>> primaries_;
    std::optional<std::array<float, 16>> rgbToXYZ_;
};

} // namespace KelFB
