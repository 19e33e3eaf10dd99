// The open raw developers the checks measure beside our decoder, each run as its own command line
// tool on the same 12-bit samples (dcraw_emu reads the .ari, darktable and RawTherapee a DNG of
// it), decoding to linear camera RGB with the given white balance and nothing but the demosaic and
// the highlight handling:
//   dcraw_emu (LibRaw): -o 0 -4 -k 0 -S 4095 -r gains, -q method, -H mode;
//   darktable-cli: an XMP sidecar whose history sets white balance, highlights, demosaic, and
//     linear Rec.709 as input, working and output profile (so camera RGB passes unchanged); no
//     auto-applied presets, so no sharpening, denoising, exposure or tone curve;
//   rawtherapee-cli: a .pp3 with the demosaic and highlight reconstruction, no input profile,
//     every other tool off, sRGB output (32-bit float TIFF) that is decoded back to linear.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchImage.h"

namespace bench {

enum class PeerTool { DcrawEmu, Darktable, RawTherapee };

struct PeerMethod {
    PeerTool tool;
    std::string label;      // as printed in the tables
    std::string demosaic;   // the tool's own name or number of the method
    std::string highlight;  // the tool's highlight mode ("" = clip)
};

struct PeerInput {
    std::filesystem::path ari, dng;  // the same samples: dcraw_emu reads the .ari, the others the DNG
    int width = 0, height = 0;       // the mosaic's
    std::array<float, 3> gains{1, 1, 1};
};

const char* toolName(PeerTool tool);

// The methods whose tool is installed; each tool is looked for once, and each missing one is
// reported once on stderr.
std::vector<PeerMethod> installedPeers(std::vector<PeerMethod> methods);

// Writes `ari` (the samples as a 12-bit .ari file) as WORK/NAME.ari and `mosaic` (the same
// samples, white 4095, black 0) as WORK/NAME.dng with the as-shot neutral 1 / gains, and fills in
// `input`. False if any write fails.
bool writePeerInputs(const std::filesystem::path& work, const std::string& name, const std::vector<std::uint8_t>& ari,
                     const std::vector<std::uint16_t>& mosaic, int width, int height, std::array<float, 3> gains,
                     PeerInput& input);

// Decodes into `out` (linear camera RGB, 1 = the white level times the channel's gain).
bool runPeer(const PeerMethod& method, const PeerInput& input, const std::filesystem::path& work, Rgb& out);

// Demosaic methods of every peer, highlight handling "clip".
std::vector<PeerMethod> demosaicPeers();

// Highlight modes of every peer, each on the tool's default demosaic (dcraw_emu AHD, darktable
// RCD, RawTherapee AMaZE).
std::vector<PeerMethod> highlightPeers();

// A private folder for the peers' inputs, outputs and configuration, TMP/PREFIX-PID, removed with
// everything in it when this goes out of scope (kept with BENCH_PEERS_VERBOSE set, to look into).
class WorkFolder {
public:
    explicit WorkFolder(const std::string& prefix);
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace bench
