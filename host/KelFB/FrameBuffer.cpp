/*
 * Manages a chain of equally shaped planes, one per channel, either allocated here or mapped over
 * caller memory. Both public shaping calls validate first, then gather one origin and one storage
 * pointer per channel and hand them to reshape, which sets the geometry. Nothing in the buffer
 * changes before that, so a rejected request leaves the old planes usable. Followers are rebuilt
 * on each successful call, even when the pixel memory is kept, so pointers taken earlier from
 * nextPlane() must be fetched again.
 */
#include "KelFB/FrameBuffer.h"

#include "KelFB/PlaneMemory.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <utility>

namespace KelFB {

namespace {

// No frame this layer serves comes near this; anything above it is a corrupt size, refused
// before any allocation is tried.
constexpr std::size_t maxFrameBytes = std::size_t(1) << 38;
// The mask in planeLayout rounds correctly only for a power of two.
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
    // Clearing the low bits after adding 63 rounds up to a multiple of 64: 1001 USHORT samples are
    // 2002 bytes, 2065 after the addition, and 2048 here.
    stride &= ~(FrameBuffer::rowAlignment - 1);
    if (__builtin_mul_overflow(stride, static_cast<std::size_t>(height), &bytes)) throw std::bad_alloc();
    return {stride, bytes};
}

void checkShape(int width, int height, const std::vector<std::string>& channelNames, std::size_t sampleBytes,
                int type)
{
    // Must come before the sizes are cast to std::size_t, where a negative value would turn into a
    // huge one.
    if (width <= 0 || height <= 0)
        throw std::invalid_argument("frame buffer size must be positive, got " + std::to_string(width) + "x" +
                                    std::to_string(height));
    if (sampleBytes == 0) throw std::invalid_argument("unknown frame buffer data type " + std::to_string(type));
    if (channelNames.empty()) throw std::invalid_argument("a frame buffer needs at least one channel");
}

// Relies on checkShape having run: width is at least 1 and sampleBytes is not 0, so the
// subtraction and the remainders below are well defined.
void checkMapping(int width, const std::vector<std::string>& channelNames, std::size_t sampleBytes,
                  const std::vector<unsigned char*>& origins, std::size_t scanlineSize, int pixelStep)
{
    if (origins.size() != channelNames.size())
        throw std::invalid_argument("a mapped frame buffer needs one origin per channel, got " +
                                    std::to_string(origins.size()) + " for " + std::to_string(channelNames.size()));
    for (unsigned char* origin : origins) {
        if (!origin || reinterpret_cast<std::uintptr_t>(origin) % sampleBytes != 0)
            throw std::invalid_argument("a mapped plane needs a non-null origin aligned to its sample size");
    }
    if (pixelStep < 1) throw std::invalid_argument("a pixel step must be at least 1, got " + std::to_string(pixelStep));
    // The last sample of a row: (width - 1) steps from the first. Widths and steps are ints, so
    // this cannot overflow 64 bits.
    const std::size_t rowSpan = (std::size_t(width - 1) * std::size_t(pixelStep) + 1) * sampleBytes;
    // For 1920 USHORT pixels of step 3 the span is (1919 * 3 + 1) * 2 = 11516 bytes, so packed
    // rows of 11520 pass. A stride that is a multiple of the sample size keeps every row as
    // aligned as the first.
    if (scanlineSize < rowSpan || scanlineSize % sampleBytes != 0)
        throw std::invalid_argument("mapped rows of " + std::to_string(scanlineSize) + " bytes cannot hold " +
                                    std::to_string(width) + " pixels of step " + std::to_string(pixelStep));
}

} // namespace

FrameBuffer::FrameBuffer() = default;

// Each step detaches the successor before its owner is deleted, so the nested destructors find
// next_ empty.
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
    // A value outside the enum ends here; checkShape turns the 0 into an exception.
    return 0;
}

void FrameBuffer::restructurePlanar(int width, int height, const std::vector<std::string>& channelNames,
                                    DataType type, Orientation orientation)
{
    const std::size_t sampleBytes = bytesPerSample(type);
    checkShape(width, height, channelNames, sampleBytes, static_cast<int>(type));
    // Reuse path: the shared pointers are copied first because reshape destroys the old followers,
    // and these copies keep their pixels alive. Mapped planes have empty storage, so they stay
    // mapped, with their stride and step.
    if (hasGeometry(width, height, channelNames.size(), type)) {
        std::vector<unsigned char*> origins;
        std::vector<std::shared_ptr<unsigned char>> storage;
        for (FrameBuffer* plane = this; plane; plane = plane->nextPlane()) {
            origins.push_back(plane->pixels_);
            storage.push_back(plane->storage_);
        }
        reshape(width, height, channelNames, type, orientation, std::move(storage), origins, stride_, pixelStep_);
        return;
    }

    const PlaneLayout layout = planeLayout(width, height, sampleBytes);
    std::size_t totalBytes = 0;
    // The cap applies to all planes together, not to each one.
    if (__builtin_mul_overflow(layout.bytes, channelNames.size(), &totalBytes) || totalBytes > maxFrameBytes)
        throw std::bad_alloc();
    // Allocate every plane first: a failed allocation leaves this buffer as it was.
    std::vector<std::shared_ptr<unsigned char>> storage;
    std::vector<unsigned char*> origins;
    for (std::size_t i = 0; i < channelNames.size(); ++i) {
        storage.push_back(detail::allocatePlane(layout.bytes));
        origins.push_back(storage.back().get());
    }
    reshape(width, height, channelNames, type, orientation, std::move(storage), origins, layout.stride, 1);
}

void FrameBuffer::mapPlanar(int width, int height, const std::vector<std::string>& channelNames, DataType type,
                            Orientation orientation, const std::vector<unsigned char*>& origins,
                            std::size_t scanlineSize, int pixelStep)
{
    const std::size_t sampleBytes = bytesPerSample(type);
    checkShape(width, height, channelNames, sampleBytes, static_cast<int>(type));
    checkMapping(width, channelNames, sampleBytes, origins, scanlineSize, pixelStep);
    // Empty storage pointers mark the planes as caller memory, which is what mapsCallerMemory()
    // tests, and nothing here will free them.
    reshape(width, height, channelNames, type, orientation, std::vector<std::shared_ptr<unsigned char>>(origins.size()),
            origins, scanlineSize, pixelStep);
}

bool FrameBuffer::hasGeometry(int width, int height, std::size_t channels, DataType type) const noexcept
{
    // A default-constructed buffer already counts as one plane, so the pixel test is what keeps it
    // off the reuse path. Checking the first plane's shape is enough, since reshape gives all
    // planes the same one.
    return pixels_ && width_ == width && height_ == height && dataType_ == type &&
           static_cast<std::size_t>(numPlanes()) == channels;
}

// Builds the chain of followers first, then swaps everything in: only the allocations can throw,
// and they come before this buffer changes.
void FrameBuffer::reshape(int width, int height, const std::vector<std::string>& channelNames, DataType type,
                          Orientation orientation, std::vector<std::shared_ptr<unsigned char>> storage,
                          const std::vector<unsigned char*>& origins, std::size_t stride, int pixelStep)
{
    std::vector<std::unique_ptr<FrameBuffer>> followers;
    // Needs at least one channel, which checkShape ensures; with none, the subtraction would wrap.
    followers.reserve(channelNames.size() - 1);
    for (std::size_t i = 1; i < channelNames.size(); ++i) followers.push_back(std::make_unique<FrameBuffer>());
    // Copied while throwing is still harmless; the lambda then only moves strings.
    std::vector<std::string> names = channelNames;

    auto shape = [&](FrameBuffer& plane, std::size_t index) {
        plane.width_ = width;
        plane.height_ = height;
        plane.dataType_ = type;
        plane.channelName_ = std::move(names[index]);
        plane.stride_ = stride;
        plane.pixelStep_ = pixelStep;
        plane.orientation_ = orientation;
        plane.pixels_ = origins[index];
        plane.storage_ = std::move(storage[index]);
    };
    shape(*this, 0);
    std::unique_ptr<FrameBuffer> chain;
    // Links from the back so that each plane takes ownership of the part already built. With three
    // channels, i is 1 and then 0, shaping channels 2 and 1; channel 0 is this buffer.
    for (std::size_t i = followers.size(); i-- > 0;) {
        shape(*followers[i], i + 1);
        followers[i]->next_ = std::move(chain);
        chain = std::move(followers[i]);
    }
    // The old followers go only after the new chain is in place, one at a time as in the
    // destructor.
    std::unique_ptr<FrameBuffer> old = std::move(next_);
    next_ = std::move(chain);
    while (old) old = std::move(old->next_);
}

int FrameBuffer::numPlanes() const noexcept
{
    // Counts from this plane onwards, so a follower reports only the rest of the chain.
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
    // Does nothing when the name is absent; otherwise pointers to the removed attribute become
    // invalid.
    std::erase_if(attributes_, [&](const std::unique_ptr<FBAttribute>& a) { return a->name() == name; });
}

void FrameBuffer::setPixelAspectRatio(float ratio)
{
    static const std::string attributeName = "PixelAspectRatio";
    pixelAspectRatio_ = ratio;
    // A float attribute is updated in place, keeping its position and address. One of another type
    // under this name fails the cast and is replaced by a new float at the end.
    if (auto* existing = dynamic_cast<FloatAttribute*>(findAttribute(attributeName)))
        existing->setValue(ratio);
    else
        newAttribute<float>(attributeName, ratio);
}

void FrameBuffer::setRGBToXYZMatrix(const float matrix[16])
{
    // The caller's array must hold 16 floats; they are copied, so it need not outlive the call.
    std::array<float, 16> values{};
    std::copy(matrix, matrix + 16, values.begin());
    rgbToXYZ_ = values;
}

} // namespace KelFB
