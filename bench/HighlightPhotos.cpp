// Clipped highlights of natural photographs, ours beside the peers.
//
// Each photograph, sRGB decoded, is the truth T: linear camera RGB whose white (1, 1, 1) sits at
// the white level at 0 stops. Exposed S stops over under white-balance gains g, the mosaic's
// sample of colour c is round(min(T_c 2^S / g_c, 1) 4095), black 0, written as a 12-bit .ari
// whose header carries the gains (and as a DNG whose as-shot neutral is 1 / g). Every decoder is
// told the gains and applies them back, so that it gives T 2^S wherever nothing clipped: ours
// through the header's white balance, decoding SceneLinear_CameraNative to half floats (16-bit
// output would clamp at 1, below a clipped red at 1.6); the peers through their own white
// balance (Peers.h). A peer may scale its whole output (dcraw_emu's highlight modes above 0 scale by
// 1 / the largest gain to keep the headroom): each method's scale is measured on an unclipped
// flat colour first, and divided out; a method whose three channels do not scale alike is left
// out. Then every output and the truth are divided by 2^S, so the truth's white is L* 100.
//
// A pixel is clipped where any of its three channels, put through the mosaic's formula, reaches
// 4095 (whether or not that colour is sampled there); all-clipped where all three do. No
// dilation. The measures (HighlightMeasures.h), 8-pixel border left out, means over the photographs
// (a method whose decode failed on any photograph prints how many instead):
//   dE00   mean CIEDE2000 over clipped pixels, against the unclipped truth
//   part   the same over the pixels where some channel clipped but not every one (where the
//          unclipped channels say something; the rest is white at best)
//   dL*    mean L* difference there (decoded minus truth)
//   |dh|   mean absolute hue-angle difference there, degrees, where the truth has C* >= 5
//   tint   mean C*/L* where every channel clipped, %, over the photographs that have such pixels
//   zipper 2-pixel chroma energy in the band of unclipped pixels within 4 (Chebyshev) of a
//          clipped one, decoded minus truth: per pixel, for a* and b* along x and y, the squared
//          second difference / 16 (a zipper A (-1)^x in one channel scores A^2), summed, averaged
//          over the band.
// Before the photographs, every method decodes a flat grey 0.5 exposed 1.5 stops over at gains 1:
// every channel clips, no method can know more than white, and clipping to white scores a
// CIEDE2000 that the check prints beside each method's.
//
//   highlight_check --photos [--ours-only] IMAGE...
#include "HighlightPhotos.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "ArriRaw/ArriRaw.h"
#include "writer/ArriFileWriter.h"

#include "BenchDecode.h"
#include "BenchImage.h"
#include "HighlightMeasures.h"
#include "Peers.h"

namespace fs = std::filesystem;
using bench::Rgb;

namespace {

constexpr int whiteLevel = 4095;
constexpr int border = bench::measureBorder;

struct Setting {
    double stops;
    std::array<float, 3> gains;
};

// One row: a tier of ours, or a peer's method.
struct Method {
    std::string label;
    int tier = -1;  // ours if >= 0
    bench::PeerMethod peer{};
    double scale[2] = {1, 1};  // per white balance (index into whiteBalances), measured
    bool usable[2] = {true, true};
};

constexpr std::array<float, 3> whiteBalances[2] = {{1, 1, 1}, {1.6f, 1, 1.3f}};

// The mosaic of `truth` exposed and balanced as `setting` says, its clip map, and the .ari.
struct Exposed {
    int width = 0, height = 0;
    double stops = 0;
    std::array<float, 3> gains{1, 1, 1};
    std::vector<std::uint16_t> mosaic;
    std::vector<std::uint8_t> clip;
    std::vector<std::uint8_t> ari;
};

int code(float truth, double stops, float gain)
{
    return int(std::lround(std::clamp(double(truth) * std::exp2(stops) / gain, 0.0, 1.0) * whiteLevel));
}

Exposed expose(const Rgb& truth, const Setting& setting)
{
    Exposed e;
    e.width = truth.width;
    e.height = truth.height;
    e.stops = setting.stops;
    e.gains = setting.gains;
    const std::size_t n = std::size_t(truth.width) * truth.height;
    e.mosaic.resize(n);
    e.clip.resize(n);
    for (int y = 0; y < truth.height; ++y)
        for (int x = 0; x < truth.width; ++x) {
            const std::size_t i = std::size_t(y) * truth.width + x;
            int clipped = 0;
            for (int c = 0; c < 3; ++c) clipped += code(truth.at(x, y)[c], setting.stops, setting.gains[c]) == whiteLevel;
            e.clip[i] = clipped == 3 ? bench::AllClipped : clipped ? bench::SomeClipped : bench::Unclipped;
            const int c = bench::filterColor(x, y);
            e.mosaic[i] = std::uint16_t(code(truth.at(x, y)[c], setting.stops, setting.gains[c]));
        }
    ArriRaw::ArriFileFields fields;
    fields.width = truth.width;
    fields.height = truth.height;
    fields.dataType = 1;
    fields.blackLevel = 0;
    fields.whiteBalanceFactors = setting.gains;
    e.ari = ArriRaw::makeArriFile(fields, ArriRaw::MosaicImage{truth.width, truth.height, e.mosaic});
    return e;
}

bool anyPeer(const std::vector<Method>& methods)
{
    return std::any_of(methods.begin(), methods.end(), [](const Method& m) { return m.tier < 0; });
}

// The peers' inputs for `e` in `work`; nothing written, and true, where no method is a peer's.
bool writeInputs(const Exposed& e, const std::vector<Method>& methods, const fs::path& work, bench::PeerInput& input)
{
    return !anyPeer(methods) || bench::writePeerInputs(work, "photo", e.ari, e.mosaic, e.width, e.height, e.gains, input);
}

// The method's output for `e` (the peers' from `input`, written in `work`), divided by its scale
// under white balance `wb` and by 2^stops.
bool decodeWith(const Method& m, int wb, const Exposed& e, const bench::PeerInput& input, const fs::path& work, Rgb& out)
{
    const bool ok = m.tier >= 0 ? bench::decodeOurs(e.ari, m.tier, true, out) : bench::runPeer(m.peer, input, work, out);
    if (!ok || out.width != e.width || out.height != e.height) return false;
    const float divisor = float(m.scale[wb] * std::exp2(e.stops));
    for (float& v : out.v) v /= divisor;
    return true;
}

Rgb flatField(std::array<float, 3> colour)
{
    const int w = bench::peerFrameWidth, h = bench::peerFrameHeight;
    Rgb f{w, h, std::vector<float>(std::size_t(w) * h * 3)};
    for (std::size_t i = 0; i < f.v.size(); ++i) f.v[i] = colour[i % 3];
    return f;
}

// The method's scale under white balance `wb` from an unclipped flat colour: the mean of the
// three channels' median ratios to the truth; unusable where they differ by more than 1 %.
void measureScale(Method& m, int wb, const fs::path& work)
{
    const Rgb truth = flatField({0.5f, 0.4f, 0.45f});
    const Exposed e = expose(truth, {0, whiteBalances[wb]});
    bench::PeerInput input;
    Rgb out;
    if (!writeInputs(e, {m}, work, input) || !decodeWith(m, wb, e, input, work, out)) {
        m.usable[wb] = false;
        std::fprintf(stderr, "%-32s white balance %d: no output, left out\n", m.label.c_str(), wb);
        return;
    }
    double ratio[3];
    for (int c = 0; c < 3; ++c) {
        std::vector<float> r;
        for (int y = border; y < truth.height - border; ++y)
            for (int x = border; x < truth.width - border; ++x) r.push_back(out.at(x, y)[c] / truth.at(x, y)[c]);
        std::nth_element(r.begin(), r.begin() + std::ptrdiff_t(r.size() / 2), r.end());
        ratio[c] = r[r.size() / 2];
    }
    const double scale = (ratio[0] + ratio[1] + ratio[2]) / 3;
    double spread = 0;
    for (double r : ratio) spread = std::max(spread, std::abs(r / scale - 1));
    m.scale[wb] = scale;
    m.usable[wb] = spread <= 0.01;
    std::fprintf(stderr, "%-32s white balance %d: scale %.4f, channels within %.2f %%%s\n", m.label.c_str(), wb, scale,
                 100 * spread, m.usable[wb] ? "" : ": they disagree, left out");
}

// The share of the measured pixels (the border left out) that clipped, or all clipped.
double clippedShare(const std::vector<std::uint8_t>& clip, const Rgb& image, bool all)
{
    std::size_t n = 0, hits = 0;
    for (int y = border; y < image.height - border; ++y)
        for (int x = border; x < image.width - border; ++x, ++n) {
            const auto c = clip[std::size_t(y) * image.width + x];
            hits += all ? c == bench::AllClipped : c != bench::Unclipped;
        }
    return n ? double(hits) / double(n) : NAN;
}

// One method's means over the photographs, or, where its decode failed on any of them, how many:
// a mean over fewer photographs would not compare with the other rows. A NaN score of a decoded
// photograph (it has no pixels of that kind) is left out of that mean.
void printRow(const Method& m, int wb, const std::vector<bench::HighlightScores>& scores, const std::vector<char>& failed)
{
    if (!m.usable[wb]) {
        std::printf("%-32s left out (no usable scale)\n", m.label.c_str());
        return;
    }
    const auto failures = std::count(failed.begin(), failed.end(), 1);
    if (failures) {
        std::printf("%-32s decode failed on %td of %zu photographs\n", m.label.c_str(), failures, failed.size());
        return;
    }
    double sum[6] = {}, n[6] = {};
    for (const auto& s : scores) {
        const double v[6] = {s.deltaE, s.deltaEPart, s.deltaL, s.hueError, s.tint, s.zipper};
        for (int k = 0; k < 6; ++k)
            if (std::isfinite(v[k])) sum[k] += v[k], ++n[k];
    }
    std::printf("%-32s", m.label.c_str());
    for (int k = 0; k < 6; ++k) std::printf(" %8.2f", n[k] ? sum[k] / n[k] : NAN);
    std::printf("\n");
}

} // namespace

int highlightPhotos(int argc, char** argv)
{
    // CIEDE2000 against pairs of Sharma, Wu and Dalal's test data (2005), the hue wrap among them.
    const struct {
        bench::Lab x, y;
        double deltaE;
    } known[] = {{{50, 2.6772, -79.7751}, {50, 0, -82.7485}, 2.0425},
                 {{50, -0.001, 2.49}, {50, 0.0009, -2.49}, 4.8045},
                 {{50, 2.5, 0}, {73, 25, -18}, 27.1492},
                 {{2.0776, 0.0795, -1.135}, {0.9033, -0.0636, -0.5514}, 0.9082}};
    for (const auto& k : known)
        if (std::abs(bench::ciede2000(k.x, k.y) - k.deltaE) > 5e-5) {
            std::fprintf(stderr, "highlight_check: CIEDE2000 gives %.4f, not %.4f\n", bench::ciede2000(k.x, k.y), k.deltaE);
            return 1;
        }
    bool oursOnly = false;
    std::vector<std::string> paths;
    for (int i = 2; i < argc; ++i) {
        if (std::string(argv[i]) == "--ours-only")
            oursOnly = true;
        else
            paths.push_back(argv[i]);
    }
    std::vector<Rgb> photos;
    std::vector<std::string> names;
    for (const auto& path : paths) {
        Rgb photo;
        if (!bench::loadPhoto(path, 1.0f, photo)) {
            std::fprintf(stderr, "%s: cannot read\n", path.c_str());
            return 1;
        }
        photos.push_back(std::move(photo));
        names.push_back(fs::path(path).stem().string());
    }
    if (photos.empty()) {
        std::fprintf(stderr, "usage: highlight_check --photos [--ours-only] IMAGE...\n");
        return 2;
    }

    std::vector<Method> methods;
    for (int tier = ArriRaw::lastDeBayeringMode; tier >= 0; --tier)
        methods.push_back({std::string("ours ") + ArriRaw::ArriRawUtils::getDeBayeringModeAsText(ArriRaw::DeBayeringMode(tier)),
                           tier});
    if (!oursOnly)
        for (const auto& peer : bench::installedPeers(bench::highlightPeers())) methods.push_back({peer.label, -1, peer});

    const bench::WorkFolder workFolder("ari-highlight");
    const fs::path& work = workFolder.path();
    // One work folder per thread: the peers write their inputs, outputs and configuration there.
    const auto workFor = [&](std::size_t k) {
        fs::path p = work / std::to_string(k);
        fs::create_directories(p);
        return p;
    };
    {
        std::vector<std::thread> threads;
        for (std::size_t m = 0; m < methods.size(); ++m)
            threads.emplace_back([&, m] {
                for (int wb = 0; wb < 2; ++wb) measureScale(methods[m], wb, workFor(m));
            });
        for (auto& t : threads) t.join();
    }

    // The known case: a flat grey 0.5 at 1.5 stops over, gains 1; every channel clips.
    const Setting greySetting{1.5, whiteBalances[0]};
    const Rgb grey = flatField({0.5f, 0.5f, 0.5f});
    const Exposed greyExposed = expose(grey, greySetting);
    const float white[3] = {float(std::exp2(-greySetting.stops)), float(std::exp2(-greySetting.stops)),
                            float(std::exp2(-greySetting.stops))};
    const double expected = bench::ciede2000(bench::labFromLinear(grey.at(0, 0)), bench::labFromLinear(white));
    std::printf("flat grey 0.5, 1.5 stops over, white balance 1,1,1 (all clipped): dE00 of clipping to white %.3f\n",
                expected);
    std::printf("%-32s %8s %8s\n", "method", "dE00", "max/white");
    {
        std::vector<bench::HighlightScores> scores(methods.size());
        std::vector<double> peak(methods.size(), NAN);
        std::vector<std::thread> threads;
        for (std::size_t m = 0; m < methods.size(); ++m)
            threads.emplace_back([&, m] {
                // Each method in its own folder: dcraw_emu writes its output beside its input.
                const fs::path folder = workFor(m);
                bench::PeerInput input;
                Rgb out;
                if (!methods[m].usable[0] || !writeInputs(greyExposed, {methods[m]}, folder, input) ||
                    !decodeWith(methods[m], 0, greyExposed, input, folder, out)) {
                    scores[m].deltaE = NAN;
                    return;
                }
                scores[m] = bench::scoreHighlights(grey, out, greyExposed.clip);
                double hi = 0;
                for (int y = border; y < out.height - border; ++y)
                    for (int x = border; x < out.width - border; ++x)
                        for (int c = 0; c < 3; ++c) hi = std::max(hi, double(out.at(x, y)[c]));
                peak[m] = hi / white[0];
            });
        for (auto& t : threads) t.join();
        for (std::size_t m = 0; m < methods.size(); ++m)
            std::printf("%-32s %8.3f %8.4f\n", methods[m].label.c_str(), scores[m].deltaE, peak[m]);
    }

    std::printf("\nphotographs:");
    for (const auto& name : names) std::printf(" %s", name.c_str());
    std::printf("\n");
    for (double stops : {1.5, 3.0})
        for (int wb = 0; wb < 2; ++wb) {
            const Setting setting{stops, whiteBalances[wb]};
            // scores[method][photo]; one thread per photograph, each with its own work folder.
            std::vector<std::vector<bench::HighlightScores>> scores(methods.size(),
                                                                    std::vector<bench::HighlightScores>(photos.size()));
            std::vector<std::vector<char>> failed(methods.size(), std::vector<char>(photos.size(), 0));
            std::vector<std::vector<std::uint8_t>> clips(photos.size());
            std::vector<std::thread> threads;
            for (std::size_t p = 0; p < photos.size(); ++p)
                threads.emplace_back([&, p] {
                    const fs::path folder = workFor(p);
                    const Exposed e = expose(photos[p], setting);
                    bench::PeerInput input;
                    const bool inputsWritten = writeInputs(e, methods, folder, input);
                    for (std::size_t m = 0; m < methods.size(); ++m) {
                        if (!methods[m].usable[wb]) continue;
                        Rgb out;
                        if ((methods[m].tier < 0 && !inputsWritten) || !decodeWith(methods[m], wb, e, input, folder, out)) {
                            failed[m][p] = 1;
                            continue;
                        }
                        scores[m][p] = bench::scoreHighlights(photos[p], out, e.clip);
                    }
                    clips[p] = e.clip;
                });
            for (auto& t : threads) t.join();
            const auto& g = setting.gains;
            std::printf("\n%.1f stops over, white balance %.3g,%.3g,%.3g; clipped %%:", stops, g[0], g[1], g[2]);
            for (std::size_t p = 0; p < photos.size(); ++p) std::printf(" %.2f", 100 * clippedShare(clips[p], photos[p], false));
            std::printf("; all clipped %%:");
            for (std::size_t p = 0; p < photos.size(); ++p) std::printf(" %.2f", 100 * clippedShare(clips[p], photos[p], true));
            std::printf("\n%-32s %8s %8s %8s %8s %8s %8s\n", "method", "dE00", "part", "dL*", "|dh|", "tint %", "zipper");
            for (std::size_t m = 0; m < methods.size(); ++m) printRow(methods[m], wb, scores[m], failed[m]);
        }
    return 0;
}
