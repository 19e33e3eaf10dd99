// ari_ocio.so: the OpenColorIO side of renderOcioView.
#include <OpenColorIO/OpenColorIO.h>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <stdexcept>

#include "base/ModuleBoundary.h"
#include "picture/OcioView.h"

namespace OCIO = OCIO_NAMESPACE;

namespace ari {
namespace {

// A config is read once per process; OpenColorIO caches the processors made from it.
OCIO::ConstConfigRcPtr configAt(const std::string& path)
{
    static std::mutex mutex;
    static std::map<std::string, OCIO::ConstConfigRcPtr> configs;
    const std::lock_guard lock(mutex);
    // The lock is held while the file is read, so a second thread asking for the same path waits
    // for the result. If reading throws, the entry stays null and the next call tries again.
    auto& config = configs[path];
    if (!config) config = OCIO::Config::CreateFromFile(path.c_str());
    return config;
}

OCIO::ConstCPUProcessorRcPtr processorFor(const OcioView& view, OCIO::BitDepth in)
{
    const auto config = configAt(view.configPath);
    // Looked up beforehand so that the error names both the config and the colour space.
    if (!config->getColorSpace(view.colorSpace.c_str()))
        throw std::runtime_error("the OpenColorIO config " + view.configPath + " has no colour space '" + view.colorSpace + "'");
    auto group = OCIO::GroupTransform::Create();
    if (view.scale != 1.0) {
        double m44[16] = {};
        // Scales red, green and blue alike and leaves alpha as it is: with 2, 0.25 becomes 0.5.
        m44[0] = m44[5] = m44[10] = view.scale;
        m44[15] = 1;
        auto scale = OCIO::MatrixTransform::Create();
        scale->setMatrix(m44);
        // Appended before the display transform, so the scale acts on values still in the source
        // colour space.
        group->appendTransform(scale);
    }
    auto displayView = OCIO::DisplayViewTransform::Create();
    displayView->setSrc(view.colorSpace.c_str());
    displayView->setDisplay(view.display.c_str());
    displayView->setView(view.view.c_str());
    group->appendTransform(displayView);
    // The depths are built into the processor, so the image descriptions in render must state the
    // same ones.
    return config->getProcessor(group)->getOptimizedCPUProcessor(in, OCIO::BIT_DEPTH_UINT16, OCIO::OPTIMIZATION_DEFAULT);
}

std::vector<std::uint16_t> render(const OcioView& view, const FramePixels& pixels)
{
    // Half floats are held as their 16-bit patterns in the same sample vector, so only this depth
    // tells the two apart.
    const OCIO::BitDepth depth = pixels.half ? OCIO::BIT_DEPTH_F16 : OCIO::BIT_DEPTH_UINT16;
    const auto processor = processorFor(view, depth);
    std::vector<std::uint16_t> out(pixels.samples.size());
    constexpr std::ptrdiff_t pixelBytes = 3 * sizeof(std::uint16_t);
    const std::ptrdiff_t rowBytes = pixelBytes * pixels.width;
    // The processor is shared and const: bands of rows run on the decoder's thread pool.
    tbb::parallel_for(tbb::blocked_range<int>(0, pixels.height, 16), [&](const tbb::blocked_range<int>& rows) {
        // Index of the band's first sample: for a width of 100, row 16 starts at 4800. Input and
        // output share this layout, and since bands do not overlap, threads write to `out` without
        // a lock.
        const std::size_t first = static_cast<std::size_t>(rows.begin()) * pixels.width * 3;
        const long height = rows.end() - rows.begin();
        // The description takes a non-const pointer even for input; the result goes to `rendered`,
        // a separate buffer.
        OCIO::PackedImageDesc in(const_cast<std::uint16_t*>(pixels.samples.data() + first), pixels.width, height, 3, depth,
                                 sizeof(std::uint16_t), pixelBytes, rowBytes);
        OCIO::PackedImageDesc rendered(out.data() + first, pixels.width, height, 3, OCIO::BIT_DEPTH_UINT16,
                                       sizeof(std::uint16_t), pixelBytes, rowBytes);
        processor->apply(in, rendered);
    });
    return out;
}

} // namespace
} // namespace ari

// The module's one entry point.
extern "C" __attribute__((visibility("default"))) int ariRenderOcioView(const ari::OcioViewRequest* request, char* error,
                                                                         std::size_t errorSize)
{
    // The assignment happens only after render returns, so an exception leaves the caller's vector
    // as it was.
    return ari::errorsAsText(error, errorSize, [&] { *request->rendered = ari::render(*request->view, *request->pixels); });
}
