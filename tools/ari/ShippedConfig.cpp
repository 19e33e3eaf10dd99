/*
 * Picks the OCIO config path: a non-empty ARI_OCIO_CONFIG wins over the one beside the program.
 */
#include "ShippedConfig.h"

#include <cstdlib>

#include "ProgramModule.h"

namespace ari {

std::string shippedConfigPath()
{
    if (const char* path = std::getenv("ARI_OCIO_CONFIG"); path && *path) return path;
    return besideProgram(shippedConfigFromProgram);
}

} // namespace ari
