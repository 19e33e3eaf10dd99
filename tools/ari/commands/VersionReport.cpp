#include "commands/VersionReport.h"

#include <OpenEXR/OpenEXRConfig.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "ArriRaw/Version.h"
#include "base/ProgramModule.h"
#include "readerhost/PluginPath.h"

namespace ari {
namespace {

// The decoder's own test (render/CpuDispatch.cpp), which its library does not export: AVX2 and F16C.
bool cpuRunsAvx2Kernels()
{
#if defined(__x86_64__) && defined(__GNUC__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("f16c");
#else
    return false;
#endif
}

std::string openImageIOVersion()
{
    try {
        using VersionFunction = int (*)();
        const int version = moduleFunctionAs<VersionFunction>(oiioModule, "ariOpenImageIOVersion")();
        // OpenImageIO's number is 10000 major + 100 minor + patch.
        return std::to_string(version / 10000) + "." + std::to_string(version / 100 % 100) + "." +
               std::to_string(version % 100);
    } catch (const std::exception& error) {
        return std::string("unavailable (") + error.what() + ")";
    }
}

// Whether the search path in the environment variable `name` holds `folder`.
bool searchPathHolds(const char* name, const std::filesystem::path& folder)
{
    const char* value = std::getenv(name);
    std::string_view rest = value ? value : "";
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        const std::string entry(rest.substr(0, colon));
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        std::error_code error;
        if (!entry.empty() && std::filesystem::equivalent(entry, folder, error)) return true;
    }
    return false;
}

// OpenImageIO 2.4 as Debian builds it has no default plug-in folder: it looks for FORMAT.imageio.so
// only in OIIO_LIBRARY_PATH's folders (and, on Linux, LD_LIBRARY_PATH's), and without ours reads
// .ari through LibRaw, saying nothing. So say where ours is and whether those programs find it.
std::string openImageIOPlugin()
{
    std::filesystem::path folder;
    try {
        folder = std::filesystem::path(readerhost::pluginBesideProgram("")).parent_path();
    } catch (const std::exception& error) {
        return std::string("unknown (") + error.what() + ")";
    }
    const auto plugin = folder / "ari.imageio.so";
    std::error_code error;
    if (!std::filesystem::exists(plugin, error)) return "none beside the reader in " + folder.string();
    for (const char* variable : {"OIIO_LIBRARY_PATH", "LD_LIBRARY_PATH"})
        if (searchPathHolds(variable, folder))
            return plugin.string() + " (OpenImageIO programs find it through " + variable + ")";
    return plugin.string() + " (OpenImageIO programs use it only with OIIO_LIBRARY_PATH=" + folder.string() +
           ", which is not set: they read .ari through LibRaw)";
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
         << "OpenImageIO plug-in: " << openImageIOPlugin() << "\n"
         << "OpenEXR: " << OPENEXR_VERSION_STRING << " (built against)\n";
    return text.str();
}

} // namespace ari
