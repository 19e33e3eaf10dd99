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

// Output pixels per tile: wide and short (decoder/render/README.md, "Tile shape"): a tile's rows
// are long runs for the row passes, and it touches fewer rows of the mosaic and of the planes at
// once. On several threads its rows are as few as keep the demosaic's halo rows (above and below)
// within a third of them: 64 for the tiers that read up to 10 samples round a pixel, 128 for the
// refined tier; the shorter tiles keep their buffers in the core's cache while the other cores
// fill the shared one, and leave more tiles to share out. One thread, with the cache to itself,
// takes 128 rows and does less halo work (tier 4: 3 % fewer instructions).
constexpr int defaultTileWidth = 512, oneThreadTileHeight = 128, minTileHeight = 64, tileHeightStep = 32;

constexpr int defaultTileHeight(int demosaicHalo, int threads) {
    if (threads <= 1) return oneThreadTileHeight;
    const int rows = 3 * 2 * demosaicHalo;
    return std::max(minTileHeight, (rows + tileHeightStep - 1) / tileHeightStep * tileHeightStep);
}
static_assert(defaultTileHeight(10, 15) == 64 && defaultTileHeight(18, 15) == 128);
constexpr int maxThreads = 1024;
// Planes of at least this many bytes take streaming stores when several threads render
// (OutputEncoding::setStreamingStores): against cached stores, 5-12 % less time a frame on 15
// threads from 2880x1620 up, the same on one thread.
constexpr std::size_t streamingFrameBytes = std::size_t(16) << 20;

struct TileScratch {
    ScratchBuffer<float> mosaic, work, resampledColumns, resampled, resampleTemp, sharpened, sharpenTemp;
    std::vector<std::uint16_t> codes;
    DemosaicScratch demosaic;
    // Only tiles that hold clipped samples use these.
    ScratchBuffer<float> wideMosaic;
    HighlightScratch highlights;
    ScratchBuffer<std::uint8_t> tileMask, clippedRows;  // the mosaic's clip mask, on the rows that clip
    ScratchBuffer<std::uint8_t> clipMask;                // the wider fill's
    ClipSafeScratch clipSafe;
};

// The process's tile scratch: kept for as many threads as the machine runs at once.
ScratchPool<TileScratch>& tileScratchPool() {
    static ScratchPool<TileScratch> pool(std::size_t(std::max(tbb::info::default_concurrency(), 1)));
    return pool;
}


struct FramePlan {
    FramePlan(const SourceFormat& s, const RenderSettings& r, const std::uint8_t* file, std::size_t fileSize,
              const RenderOptions& options, int threads)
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
        // Output tiles whose source regions are about the default tile's size (a down-scale by f
        // reads f times its size), so that every tile's buffers stay a few MB.
        int tw = options.tileWidth, th = options.tileHeight;
        if (tw <= 0) tw = std::clamp(int(defaultTileWidth * double(r.outWidth) / work.width), 16, defaultTileWidth);
        if (th <= 0) {
            const int rows = defaultTileHeight(method.halo, threads);
            th = std::clamp(int(rows * double(r.outHeight) / work.height), 16, rows);
        }
        tiles = makeTileGrid(r.outWidth, r.outHeight, tw, th);
        const std::size_t planeBytes = std::size_t(3) * sizeof(std::uint16_t) * r.outWidth * r.outHeight;
        encoding.setStreamingStores(threads > 1 && planeBytes >= streamingFrameBytes);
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
    TileStages stages;
    std::vector<Rect> tiles;
};

// Rebuilds the clipped samples of the tile's mosaic (in m, stride t.mosaic.width, its clip mask
// in tileMask on the rows clippedRows marks) from the samples of t.clipFill; returns that fill's
// clip mask (stride t.clipFill.width).
const std::uint8_t* rebuildClipped(const FramePlan& plan, const TileRegions& t, float* m, const std::uint8_t* tileMask,
                                   const std::uint8_t* clippedRows, TileScratch& scratch) {
    const Rect &f = t.clipFill, &r = t.mosaic;
    const std::ptrdiff_t fw = f.width;
    const std::size_t n = std::size_t(fw) * f.height;
    float* wide = scratch.wideMosaic.grow(n);
    std::uint8_t* mask = scratch.clipMask.grow(n);
    // The mosaic is filled already: only the bands round it are read from the file.
    const int top = r.y - f.y, left = r.x - f.x;
    const int bottom = f.y + f.height - (r.y + r.height), right = f.x + f.width - (r.x + r.width);
    bool clipped = false;
    auto fillPart = [&](int x, int y, int width, int height) {
        const std::ptrdiff_t at = std::ptrdiff_t(y - f.y) * fw + (x - f.x);
        plan.mosaic.fill(x, y, width, height, wide + at, fw, scratch.codes, clipped, mask + at);
    };
    fillPart(f.x, f.y, f.width, top);
    fillPart(f.x, r.y + r.height, f.width, bottom);
    fillPart(f.x, r.y, left, r.height);
    fillPart(r.x + r.width, r.y, right, r.height);
    for (int y = 0; y < r.height; ++y) {
        const std::ptrdiff_t at = std::ptrdiff_t(top + y) * fw + left, from = std::ptrdiff_t(y) * r.width;
        std::copy_n(m + from, r.width, wide + at);
        if (clippedRows[y])
            std::copy_n(tileMask + from, r.width, mask + at);
        else
            std::fill_n(mask + at, r.width, std::uint8_t{0});
    }
    MosaicView in;
    in.cfa = plan.mosaic.phaseAt(f.x, f.y);
    in.data = wide;
    in.stride = fw;
    in.width = f.width;
    in.height = f.height;
    reconstructHighlights(in, mask, plan.mosaic.clipLevels(), m, r.width, scratch.highlights);
    return mask;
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
    // With highlights rebuilt, the rows that clip get their clip mask in the same pass.
    std::uint8_t* tileMask = plan.highlights ? scratch.tileMask.grow(std::size_t(r.width) * r.height) : nullptr;
    std::uint8_t* clippedRows = plan.highlights ? scratch.clippedRows.grow(std::size_t(r.height)) : nullptr;
    in.cfa = plan.mosaic.fill(r.x, r.y, r.width, r.height, m, r.width, scratch.codes, clipped, tileMask, clippedRows);
    in.data = m;
    in.stride = r.width;
    in.width = r.width;
    in.height = r.height;
    clipped = clipped && plan.highlights;
    const std::uint8_t* clipMask = clipped ? rebuildClipped(plan, t, m, tileMask, clippedRows, scratch) : nullptr;
    if (plan.settings.proxyDivisor > 1) {
        binMosaic(in, plan.settings.proxyDivisor, out);
        return;
    }
    const int h = plan.stages.demosaicHalo;
    plan.kernel(in, h, out, scratch.demosaic);
    if (clipped) {
        // The clip mask covers the fill, which holds the mosaic at an offset.
        const Rect& f = t.clipFill;
        const std::uint8_t* mask = clipMask + std::size_t(r.y - f.y) * f.width + (r.x - f.x);
        clipSafeDemosaic(in, mask, f.width, h, plan.mosaic.clipLevels().full, out, scratch.clipSafe);
    }
}

// The work planes resampled to the tile's sharpening region; returns their stride.
std::ptrdiff_t resampleWork(const FramePlan& plan, const TileRegions& t, TileScratch& scratch, float* const wp[3],
                            float* fin[3]) {
    const Rect &s = t.work, &o2 = t.sharpened;
    // Columns first: that pass runs along whole rows (vectorised), and leaves the per-pixel
    // dot products of the row pass only the destination's rows.
    const std::size_t cn = std::size_t(s.width) * o2.height, on = std::size_t(o2.width) * o2.height;
    // One buffer holds the three planes back to back; plane c starts at c * cn.
    float* cols = scratch.resampledColumns.grow(3 * cn);
    float* res = scratch.resampled.grow(3 * on);
    // Room for rowBlock source rows, which the row pass uses as its temporary.
    float* temp = scratch.resampleTemp.grow(std::size_t(rowBlock) * s.width);
    for (int c = 0; c < 3; ++c) {
        // Changes the height only: the result has o2.height rows, still s.width wide. The origins
        // s.y and o2.y are passed because the filters are built for the whole frame, not for a
        // tile.
        resampleColumns(wp[c], s.width, s.y, s.width, cols + c * cn, s.width, plan.fy, o2.y, o2.y + o2.height);
        resampleRows(cols + c * cn, s.width, s.x, o2.height, res + c * on, o2.width, plan.fx, o2.x, o2.x + o2.width,
                     temp);
        // From here the later stages read the resampled planes; the work planes are left alone.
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
        // Reads the larger region o2 and writes only the tile o. Both origins are passed so the
        // mask can place one inside the other.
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
    if (!plan.resample) {
        // The work region is the tile: the matrix, the encoding and the store in one pass.
        plan.encoding.encodeAndStore(StoreInput::CameraNative, wp, s.width, o.x, o.y, o.width, o.height, out);
        return;
    }
    plan.encoding.applyWorkingMatrix(wp[0], wp[1], wp[2], sn);
    float* fin[3] = {wp[0], wp[1], wp[2]};
    std::ptrdiff_t finStride = resampleWork(plan, t, scratch, wp, fin);
    if (plan.sharpen) finStride = sharpenTile(plan, t, scratch, fin, finStride);
    plan.encoding.encodeAndStore(StoreInput::Working, fin, finStride, o.x, o.y, o.width, o.height, out);
}

} // namespace

template <class T>
ErrorValue renderFrameWithOptions(const SourceFormat& source, const RenderSettings& settings, const std::uint8_t* file,
                                  std::size_t fileSize, const OutputPlanes<T>& out,
                                  const RenderOptions& options) noexcept {
    // Nothing is read before the contract is checked, even though the front end validated it.
    if (ErrorValue e = validateRenderJob(source, settings, file, fileSize, out)) return e;
    try {
        const int threads =
            std::min(settings.numThreads > 0 ? settings.numThreads : tbb::info::default_concurrency(), maxThreads);
        const FramePlan plan(source, settings, file, fileSize, options, threads);
        tbb::task_arena arena(threads);
        // Tiles are handed out one at a time in the grid's order (largest first): a thread that
        // is done takes the next, whichever thread it is, so none waits while another renders
        // a large tile last. A thread that finds a tile left takes a scratch from the pool for
        // the rest of the frame. Each claim releases what the thread did before it, and the
        // acquiring load after the loop makes every thread's work happen before the plan and the
        // frame's buffers are let go: oneTBB guarantees that as well, but ThreadSanitizer cannot
        // see inside the distribution's oneTBB.
        std::atomic<std::size_t> next{0};
        arena.execute([&] {
            tbb::parallel_for(
                0, threads,
                [&](int) {
                    std::size_t i = next.fetch_add(1, std::memory_order_acq_rel);
                    if (i >= plan.tiles.size()) return;
                    const ScratchPool<TileScratch>::Lease local(tileScratchPool());
                    do renderTile(plan, plan.tiles[i], *local, out);
                    while ((i = next.fetch_add(1, std::memory_order_acq_rel)) < plan.tiles.size());
                },
                tbb::simple_partitioner());
        });
        (void)next.load(std::memory_order_acquire);
    } catch (const std::exception& e) {
        char text[300];
        std::snprintf(text, sizeof text, "rendering failed: %s", e.what());
        return ErrorValue::failure(text);
    } catch (...) {
        return ErrorValue::failure("rendering failed");
    }
    return {};
}

// The template's body is in this source file, so other sources can link only against the sample
// types instantiated here.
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
