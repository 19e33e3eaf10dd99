// The open raw developers the checks measure beside our decoder, each run as its own command line
// tool on the same 12-bit samples (the .ari, or for darktable a DNG of it), decoding to linear
// camera RGB with the given white balance and nothing but the demosaic and the highlight handling:
//   dcraw_emu (LibRaw) and dcraw: -o 0 -4 -k 0 -S 4095 -r gains, -q method, -H mode;
//   darktable-cli: an XMP sidecar whose history sets rawprepare, white balance, highlights,
//     demosaic, and linear Rec.709 as input, working and output profile (so camera RGB passes
//     unchanged); no auto-applied presets, so no sharpening, denoising, exposure or tone curve;
//   rawtherapee-cli: a .pp3 with the demosaic and highlight reconstruction, no input profile,
//     every other tool off, a linear output profile.
#pragma once
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchImage.h"

namespace bench {

enum class PeerTool { DcrawEmu, Dcraw, Darktable, RawTherapee };

struct PeerMethod {
    PeerTool tool;
    std::string label;      // as printed in the tables
    std::string demosaic;   // the tool's own name or number of the method
    std::string highlight;  // the tool's highlight mode ("" = clip)
};

struct PeerInput {
    std::filesystem::path ari, dng;  // the same samples; dng only needed for darktable
    int width = 0, height = 0;       // the mosaic's
    std::array<float, 3> gains{1, 1, 1};
};

const char* toolName(PeerTool tool);
bool peerInstalled(PeerTool tool);

// Decodes into `out` (linear camera RGB, 1 = the white level times the channel's gain).
bool runPeer(const PeerMethod& method, const PeerInput& input, const std::filesystem::path& work, Rgb& out);

// Demosaic methods of every peer, highlight handling "clip".
std::vector<PeerMethod> demosaicPeers();

// Highlight modes of every peer, each on the tool's default demosaic (dcraw_emu AHD, darktable
// RCD, RawTherapee AMaZE).
std::vector<PeerMethod> highlightPeers();

} // namespace bench
