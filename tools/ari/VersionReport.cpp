/*
 * Builds the version text: the program, its decoder, the decoder kernels this CPU can run, and the
 * image libraries. The decoder and OpenImageIO are asked at run time, while the OpenEXR version is
 * a macro fixed at compile time. Asking for OpenImageIO's version loads its module.
 */
#include "VersionReport.h"

#include <OpenEXR/OpenEXRConfig.h>

#include <sstream>
#include <stdexcept>

#include "ArriRaw/Version.h"
#include "ProgramModule.h"

namespace ari {
namespace {

// The decoder's own test (render/CpuDispatch.cpp), which its library does not export: AVX2 and F16C.
bool cpuRunsAvx2Kernels()
{
#if defined(__x86_64__) && defined(__GNUC__)
    // Fills in the CPU data that __builtin_cpu_supports reads.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("f16c");
#else
    return false;
#endif
}

std::string openImageIOVersion()
{
    // A module that cannot be loaded becomes text in its own line, so the rest of the report still
    // appears.
    try {
        using VersionFunction = int (*)();
        // For example, 20417 gives 2, then 204 % 100 = 4, then 17: "2.4.17".
        const auto version = reinterpret_cast<VersionFunction>(
            moduleFunction(imageWriterModule, "ariOpenImageIOVersion"))();
        // OpenImageIO's number is 10000 major + 100 minor + patch.
        return std::to_string(version / 10000) + "." + std::to_string(version / 100 % 100) + "." +
               std::to_string(version % 100);
    } catch (const std::exception& error) {
        return std::string("unavailable (") + error.what() + ")";
    }
}

} // namespace

std::string versionReport()
{
    const ArriRaw::ArriRawSDKVersion decoder = ArriRaw::getArriRawSDKVersion();
    std::ostringstream text;
    text << "ari " << ARI_PROJECT_VERSION << "\n"
         << "decoder: " << decoder.versionText << "\n"
         << "CPU features: "
         << (cpuRunsAvx2Kernels() ? "AVX2 and F16C (the decoder's AVX2 kernels)" : "no AVX2 (the decoder's baseline kernels)")
         << "\n"
         << "OpenImageIO: " << openImageIOVersion() << "\n"
         << "OpenEXR: " << OPENEXR_VERSION_STRING << " (built against)\n";
    return text.str();
}

} // namespace ari
