// renderFrame: validates the job, plans the frame once (kernel, matrices, filters, tile grid) and
// renders the tiles on a oneTBB arena straight into the caller's planes.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <exception>
#include <vector>

#include <tbb/info.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include "render/demosaic/ClipSafeDemosaic.h"
#include "render/demosaic/Demosaic.h"
#include "render/HighlightReconstruction.h"
#include "render/MosaicSource.h"
#include "render/OutputEncoding.h"
#include "render/ProxyBin.h"
#include "render/RenderJob.h"
#include "render/RenderPipeline.h"
#include "render/Resample.h"
#include "render/ScratchBuffer.h"
#include "render/ScratchPool.h"
#include "render/Sharpen.h"
#include "render/TileGrid.h"
#include "render/TileRegions.h"
#include "render/Unpack.h"

namespace ArriRaw::render {
namespace {

// Output pixels per tile: wide and short. Against 256x256, 512x128 decodes 4-10 % faster on 15
// threads and up to 4 % on one (decoder/render/README.md, "Tile shape"): a tile's rows are long
// runs for the row passes, and it touches fewer rows of the mosaic and of the planes at once;
// taller or wider tiles do less halo work but run slower, and leave too few tiles to share out
// on small frames.
constexpr int defaultTileWidth = 512, defaultTileHeight = 128;
constexpr int maxThreads = 1024;

struct TileScratch {
    ScratchBuffer<float> mosaic, work, resampledColumns, resampled, resampleTemp, sharpened, sharpenTemp;
    std::vector<std::uint16_t> codes;
    DemosaicScratch demosaic;
    // Only tiles that hold clipped samples use these.
    ScratchBuffer<float> wideMosaic;
    ScratchBuffer<float> highlightWork;
    std::vector<std::uint8_t> clipMask;
    ClipSafeScratch clipSafe;
};

// The process's tile scratch: kept for as many threads as the machine runs at once.
ScratchPool<TileScratch>& tileScratchPool() {
    static ScratchPool<TileScratch> pool(std::size_t(std::max(tbb::info::default_concurrency(), 1)));
    return pool;
}


struct FramePlan {
    FramePlan(const SourceFormat& s, const RenderSettings& r, const std::uint8_t* file, std::size_t fileSize,
              const RenderOptions& options)
        : source(s),
          settings(r),
          mosaic(s, r, file, fileSize),
          encoding(s, r),
          method(demosaicMethodFor(r.debayerMode)),
          highlights(options.highlightHandling) {
        kernel = options.referenceKernels ? method.reference : method.fast;
        const WorkSize work = workSize(r);
        resample = work.width != r.outWidth || work.height != r.outHeight;
        if (resample) {
            fx = AxisFilter(work.width, r.outWidth);
            fy = AxisFilter(work.height, r.outHeight);
        }
        sharpen = resample;
        amount = sharpenAmount(r.sharpness);
        stages.outWidth = r.outWidth;
        stages.outHeight = r.outHeight;
        stages.sharpen = sharpen;
        if (resample) {
            stages.fx = &fx;
            stages.fy = &fy;
        }
        stages.proxyDivisor = r.proxyDivisor;
        stages.demosaicHalo = method.halo;
        for (int i = 0; i < 12; ++i) matrix[i] = static_cast<float>(encoding.workingMatrix()[i]);
        // Output tiles whose source regions are about the default tile's size (a down-scale by f
        // reads f times its size), so that every tile's buffers stay a few MB.
        int tw = options.tileWidth, th = options.tileHeight;
        if (tw <= 0) tw = std::clamp(int(defaultTileWidth * double(r.outWidth) / work.width), 16, defaultTileWidth);
        if (th <= 0) th = std::clamp(int(defaultTileHeight * double(r.outHeight) / work.height), 16, defaultTileHeight);
        tiles = makeTileGrid(r.outWidth, r.outHeight, tw, th);
    }
    // stages points at the filters.
    FramePlan(const FramePlan&) = delete;

    const SourceFormat& source;
    const RenderSettings& settings;
    MosaicSource mosaic;
    OutputEncoding encoding;
    const DemosaicMethod& method;
    DemosaicKernel kernel = nullptr;
    bool highlights;
    bool resample = false, sharpen = false;
    float amount = 0;
    AxisFilter fx, fy;
    float matrix[12];
    TileStages stages;
    std::vector<Rect> tiles;
};

// Rebuilds the clipped samples of the tile's mosaic (in m, stride t.mosaic.width) from a fill
// of t.clipFill; leaves that fill's clip mask in scratch.clipMask (stride t.clipFill.width).
void rebuildClipped(const FramePlan& plan, const TileRegions& t, float* m, TileScratch& scratch) {
    const Rect& f = t.clipFill;
    const std::size_t n = std::size_t(f.width) * f.height;
    float* wide = scratch.wideMosaic.grow(n);
    if (scratch.clipMask.size() < n) scratch.clipMask.resize(n);
    bool clipped = false;
    MosaicView in;
    in.cfa = plan.mosaic.fill(f.x, f.y, f.width, f.height, wide, f.width, scratch.codes, clipped,
                              scratch.clipMask.data());
    in.data = wide;
    in.stride = f.width;
    in.width = f.width;
    in.height = f.height;
    reconstructHighlights(in, scratch.clipMask.data(), plan.mosaic.clipLevels(), m, t.mosaic.width,
                          scratch.highlightWork);
}

// Linear camera-native RGB of the tile's work region into three planes of its size.
void produceWork(const FramePlan& plan, const TileRegions& t, TileScratch& scratch, float* planes[3]) {
    const Rect &s = t.work, &r = t.mosaic;
    RgbView out;
    for (int c = 0; c < 3; ++c) out.plane[c] = planes[c];
    out.stride = s.width;
    out.width = s.width;
    out.height = s.height;
    float* m = scratch.mosaic.grow(std::size_t(r.width) * r.height);
    bool clipped = false;
    MosaicView in;
    in.cfa = plan.mosaic.fill(r.x, r.y, r.width, r.height, m, r.width, scratch.codes, clipped);
    in.data = m;
    in.stride = r.width;
    in.width = r.width;
    in.height = r.height;
    clipped = clipped && plan.highlights;
    if (clipped) rebuildClipped(plan, t, m, scratch);
    if (plan.settings.proxyDivisor > 1) {
        binMosaic(in, plan.settings.proxyDivisor, out);
        return;
    }
    const int h = plan.stages.demosaicHalo;
    plan.kernel(in, h, out, scratch.demosaic);
    if (clipped) {
        // The clip mask covers the fill, which holds the mosaic at an offset.
        const Rect& f = t.clipFill;
        const std::uint8_t* mask = scratch.clipMask.data() + std::size_t(r.y - f.y) * f.width + (r.x - f.x);
        clipSafeDemosaic(in, mask, f.width, h, plan.mosaic.clipLevels().full, out, scratch.clipSafe);
    }
}

void applyMatrix(const float* m, float* r, float* g, float* b, std::size_t n) noexcept {
    for (std::size_t i = 0; i < n; ++i) {
        const float R = r[i], G = g[i], B = b[i];
        r[i] = m[0] * R + m[1] * G + m[2] * B + m[3];
        g[i] = m[4] * R + m[5] * G + m[6] * B + m[7];
        b[i] = m[8] * R + m[9] * G + m[10] * B + m[11];
    }
}

template <class T>
T* outputRow(const OutputPlanes<T>& out, int c, int y) {
    return reinterpret_cast<T*>(reinterpret_cast<unsigned char*>(out.plane[c]) + std::size_t(y) * out.strideBytes);
}

// The work planes resampled to the tile's sharpening region; returns their stride.
std::ptrdiff_t resampleWork(const FramePlan& plan, const TileRegions& t, TileScratch& scratch, float* const wp[3],
                            float* fin[3]) {
    const Rect &s = t.work, &o2 = t.sharpened;
    // Columns first: that pass runs along whole rows (vectorised), and leaves the per-pixel
    // dot products of the row pass only the destination's rows.
    const std::size_t cn = std::size_t(s.width) * o2.height, on = std::size_t(o2.width) * o2.height;
    float* cols = scratch.resampledColumns.grow(3 * cn);
    float* res = scratch.resampled.grow(3 * on);
    float* temp = scratch.resampleTemp.grow(std::size_t(rowBlock) * s.width);
    for (int c = 0; c < 3; ++c) {
        resampleColumns(wp[c], s.width, s.y, s.width, cols + c * cn, s.width, plan.fy, o2.y, o2.y + o2.height);
        resampleRows(cols + c * cn, s.width, s.x, o2.height, res + c * on, o2.width, plan.fx, o2.x, o2.x + o2.width,
                     temp);
        fin[c] = res + c * on;
    }
    return o2.width;
}

// fin (the sharpening region, stride finStride) sharpened to the tile; returns the new stride.
std::ptrdiff_t sharpenTile(const FramePlan& plan, const TileRegions& t, TileScratch& scratch, float* fin[3],
                           std::ptrdiff_t finStride) {
    const Rect &o = t.output, &o2 = t.sharpened;
    const std::size_t n = std::size_t(o.width) * o.height;
    float* sh = scratch.sharpened.grow(3 * n);
    float* temp = scratch.sharpenTemp.grow(std::size_t(o2.width) * o2.height);
    for (int c = 0; c < 3; ++c) {
        unsharpMask(fin[c], finStride, o2.x, o2.y, o2.width, o2.height, sh + c * n, o.width, o.x, o.y, o.width,
                    o.height, plan.amount, temp);
        fin[c] = sh + c * n;
    }
    return o.width;
}

template <class T>
void renderTile(const FramePlan& plan, const Rect& o, TileScratch& scratch, const OutputPlanes<T>& out) {
    const TileRegions t = tileRegions(plan.stages, o);
    const Rect& s = t.work;
    const std::size_t sn = std::size_t(s.width) * s.height;
    float* work = scratch.work.grow(3 * sn);
    float* wp[3] = {work, work + sn, work + 2 * sn};
    produceWork(plan, t, scratch, wp);
    applyMatrix(plan.matrix, wp[0], wp[1], wp[2], sn);

    float* fin[3] = {wp[0], wp[1], wp[2]};
    std::ptrdiff_t finStride = s.width;
    if (plan.resample) finStride = resampleWork(plan, t, scratch, wp, fin);
    if (plan.sharpen) finStride = sharpenTile(plan, t, scratch, fin, finStride);
    for (int y = 0; y < o.height; ++y) {
        float* r = fin[0] + y * finStride;
        float* g = fin[1] + y * finStride;
        float* b = fin[2] + y * finStride;
        const std::size_t x = std::size_t(o.x) * out.pixelStep;
        T* const rows[3] = {outputRow(out, 0, o.y + y) + x, outputRow(out, 1, o.y + y) + x,
                            outputRow(out, 2, o.y + y) + x};
        plan.encoding.encodeAndStore(r, g, b, o.width, rows, out.pixelStep);
    }
}

} // namespace

template <class T>
ErrorValue renderFrameWithOptions(const SourceFormat& source, const RenderSettings& settings, const std::uint8_t* file,
                                  std::size_t fileSize, const OutputPlanes<T>& out,
                                  const RenderOptions& options) noexcept {
    // Nothing is read before the contract is checked, even though the front end validated it.
    if (ErrorValue e = validateRenderJob(source, settings, file, fileSize, out)) return e;
    try {
        const FramePlan plan(source, settings, file, fileSize, options);
        const int threads =
            std::min(settings.numThreads > 0 ? settings.numThreads : tbb::info::default_concurrency(), maxThreads);
        tbb::task_arena arena(threads);
        // Tiles are handed out one at a time in the grid's order (largest first): a thread that
        // is done takes the next, whichever thread it is, so none waits while another renders
        // a large tile last. A thread that finds a tile left takes a scratch from the pool for
        // the rest of the frame.
        std::atomic<std::size_t> next{0};
        arena.execute([&] {
            tbb::parallel_for(
                0, threads,
                [&](int) {
                    std::size_t i = next.fetch_add(1, std::memory_order_relaxed);
                    if (i >= plan.tiles.size()) return;
                    const ScratchPool<TileScratch>::Lease local(tileScratchPool());
                    do renderTile(plan, plan.tiles[i], *local, out);
                    while ((i = next.fetch_add(1, std::memory_order_relaxed)) < plan.tiles.size());
                },
                tbb::simple_partitioner());
        });
    } catch (const std::exception& e) {
        char text[300];
        std::snprintf(text, sizeof text, "rendering failed: %s", e.what());
        return ErrorValue::failure(text);
    } catch (...) {
        return ErrorValue::failure("rendering failed");
    }
    return {};
}

template ErrorValue renderFrameWithOptions(const SourceFormat&, const RenderSettings&, const std::uint8_t*, std::size_t,
                                           const OutputPlanes<std::uint16_t>&, const RenderOptions&) noexcept;
template ErrorValue renderFrameWithOptions(const SourceFormat&, const RenderSettings&, const std::uint8_t*, std::size_t,
                                           const OutputPlanes<half>&, const RenderOptions&) noexcept;

ErrorValue renderFrame(const SourceFormat& source, const RenderSettings& settings, const std::uint8_t* file,
                       std::size_t fileSize, const OutputPlanes<std::uint16_t>& out) noexcept {
    return renderFrameWithOptions(source, settings, file, fileSize, out, RenderOptions{});
}

ErrorValue renderFrame(const SourceFormat& source, const RenderSettings& settings, const std::uint8_t* file,
                       std::size_t fileSize, const OutputPlanes<half>& out) noexcept {
    return renderFrameWithOptions(source, settings, file, fileSize, out, RenderOptions{});
}

} // namespace ArriRaw::render
