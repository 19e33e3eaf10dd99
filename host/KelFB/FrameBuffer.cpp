#include "KelFB/FrameBuffer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <utility>

namespace KelFB {

namespace {

constexpr std::size_t pixelAlignment = 64;
// No frame this layer serves comes near this; anything above it is a corrupt size, refused
// before any allocation is tried.
constexpr std::size_t maxFrameBytes = std::size_t(1) << 38;
static_assert(FrameBuffer::rowAlignment > 0 && (FrameBuffer::rowAlignment & (FrameBuffer::rowAlignment - 1)) == 0);

struct PlaneLayout {
    std::size_t stride;
    std::size_t bytes;
};

// Row stride and plane size, every step checked: a 64-bit overflow means the plane can never fit.
PlaneLayout planeLayout(int width, int height, std::size_t sampleBytes)
{
    std::size_t rowBytes = 0;
    std::size_t stride = 0;
    std::size_t bytes = 0;
    if (__builtin_mul_overflow(static_cast<std::size_t>(width), sampleBytes, &rowBytes) ||
        __builtin_add_overflow(rowBytes, FrameBuffer::rowAlignment - 1, &stride))
        throw std::bad_alloc();
    stride &= ~(FrameBuffer::rowAlignment - 1);
    if (__builtin_mul_overflow(stride, static_cast<std::size_t>(height), &bytes)) throw std::bad_alloc();
    return {stride, bytes};
}

// Zeroed memory aligned to pixelAlignment. calloc gets large blocks zeroed from the kernel
// without touching them; the distance to the block's start (1..64) is kept in the byte before
// the returned pointer so that the deleter can find it.
unsigned char* allocateZeroedAligned(std::size_t bytes)
{
    std::size_t total = 0;
    if (__builtin_add_overflow(bytes, pixelAlignment, &total)) throw std::bad_alloc();
    auto* block = static_cast<unsigned char*>(std::calloc(1, total));
    if (!block) throw std::bad_alloc();
    const auto address = reinterpret_cast<std::uintptr_t>(block);
    const std::size_t offset = pixelAlignment - address % pixelAlignment;
    unsigned char* aligned = block + offset;
    aligned[-1] = static_cast<unsigned char>(offset);
    return aligned;
}

} // namespace

void FrameBuffer::FreeAligned::operator()(unsigned char* p) const noexcept
{
    if (p) std::free(p - p[-1]);
}

FrameBuffer::FrameBuffer() = default;

FrameBuffer::~FrameBuffer()
{
    // Unlink the chain iteratively so that a long chain cannot exhaust the stack.
    std::unique_ptr<FrameBuffer> next = std::move(next_);
    while (next) next = std::move(next->next_);
}

std::size_t FrameBuffer::bytesPerSample(DataType type)
{
    switch (type) {
    case UCHAR: return 1;
    case USHORT: return 2;
    case FLOAT: return 4;
    case HALF: return 2;
    }
    return 0;
}

void FrameBuffer::restructurePlanar(int width, int height, const std::vector<std::string>& channelNames,
                                    DataType type, Orientation orientation)
{
    if (width <= 0 || height <= 0)
        throw std::invalid_argument("frame buffer size must be positive, got " + std::to_string(width) + "x" +
                                    std::to_string(height));
    const std::size_t sampleBytes = bytesPerSample(type);
    if (sampleBytes == 0)
        throw std::invalid_argument("unknown frame buffer data type " + std::to_string(static_cast<int>(type)));
    if (channelNames.empty()) throw std::invalid_argument("a frame buffer needs at least one channel");

    const PlaneLayout layout = planeLayout(width, height, sampleBytes);
    std::size_t totalBytes = 0;
    if (__builtin_mul_overflow(layout.bytes, channelNames.size(), &totalBytes) || totalBytes > maxFrameBytes)
        throw std::bad_alloc();

    // Build every plane first, then swap them in: a failed allocation leaves this buffer as it was.
    std::vector<std::unique_ptr<unsigned char[], FreeAligned>> planes;
    planes.reserve(channelNames.size());
    for (std::size_t i = 0; i < channelNames.size(); ++i) planes.emplace_back(allocateZeroedAligned(layout.bytes));
    std::vector<std::unique_ptr<FrameBuffer>> followers;
    followers.reserve(channelNames.size() - 1);
    for (std::size_t i = 1; i < channelNames.size(); ++i) followers.push_back(std::make_unique<FrameBuffer>());

    auto shape = [&](FrameBuffer& plane, std::size_t index) {
        plane.width_ = width;
        plane.height_ = height;
        plane.dataType_ = type;
        plane.channelName_ = channelNames[index];
        plane.stride_ = layout.stride;
        plane.orientation_ = orientation;
        plane.pixels_ = std::move(planes[index]);
    };
    shape(*this, 0);
    std::unique_ptr<FrameBuffer> chain;
    for (std::size_t i = followers.size(); i-- > 0;) {
        shape(*followers[i], i + 1);
        followers[i]->next_ = std::move(chain);
        chain = std::move(followers[i]);
    }
    std::unique_ptr<FrameBuffer> old = std::move(next_);
    next_ = std::move(chain);
    while (old) old = std::move(old->next_);
}

int FrameBuffer::numPlanes() const noexcept
{
    int count = 0;
    for (const FrameBuffer* plane = this; plane; plane = plane->nextPlane()) ++count;
    return count;
}

FBAttribute* FrameBuffer::findAttribute(const std::string& name) const noexcept
{
    for (const auto& attribute : attributes_) {
        if (attribute->name() == name) return attribute.get();
    }
    return nullptr;
}

void FrameBuffer::deleteAttribute(const std::string& name) noexcept
{
    std::erase_if(attributes_, [&](const std::unique_ptr<FBAttribute>& a) { return a->name() == name; });
}

void FrameBuffer::setPixelAspectRatio(float ratio)
{
    static const std::string attributeName = "PixelAspectRatio";
    pixelAspectRatio_ = ratio;
    if (auto* existing = dynamic_cast<FloatAttribute*>(findAttribute(attributeName)))
        existing->setValue(ratio);
    else
        newAttribute<float>(attributeName, ratio);
}

void FrameBuffer::setRGBToXYZMatrix(const float matrix[16])
{
    std::array<float, 16> values{};
    std::copy(matrix, matrix + 16, values.begin());
    rgbToXYZ_ = values;
}

} // namespace KelFB
