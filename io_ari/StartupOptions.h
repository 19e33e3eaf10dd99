#pragma once
// The start-up options of a new reader, read from the IOARI_ARGS environment variable: a
// space-separated command line of long options ("--iso=800 --threads 4").
#include <string>

namespace KelFB {
class IOari;
}

namespace ioari {

struct StartupOptions {
    std::string debayer = "ADA_5_SW";
    std::string colorspace = "LogC_WideGamut";
    std::string downScaleMode;
    float anamorphFactor = 0;
    int sharpness = -999;
    float downfactor = 0;     // deprecated
    float downsqueeze = 0;    // deprecated
    int downcrispness = 0;    // deprecated
    int proxyfactor = 0;
    int iso = 0;
    int threads = 0;
    int enableColorimetricMode = 0;
    int ioMethod = 0;
    int ioSize = 61440;
    int ioMaxAsync = 16;
};

// Parses `args` (null: the variable is not set). On any parse error prints the ERROR lines to
// standard output and returns the defaults: a bad variable never stops a reader from being made.
StartupOptions parseStartupOptions(const char* args);

// Pushes the decoder options into the reader through its own setting operations, each only
// when it differs from "not given". Exceptions from the reader pass through.
void applyStartupOptions(KelFB::IOari& reader, const StartupOptions& options);

} // namespace ioari
