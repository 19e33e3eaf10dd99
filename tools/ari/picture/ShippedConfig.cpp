#include "picture/ShippedConfig.h"

#include <cstdlib>

#include "base/ProgramModule.h"

namespace ari {

std::string shippedConfigPath()
{
    if (const char* path = std::getenv("ARI_OCIO_CONFIG"); path && *path) return path;
    // ARI_CONFIG_FROM_BIN: the relative path from bin/ to share/ari (cmake/InstallLayout.cmake).
    return besideProgram(ARI_CONFIG_FROM_BIN "/config.ocio");
}

} // namespace ari
