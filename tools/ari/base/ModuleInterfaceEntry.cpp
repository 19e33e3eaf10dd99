// Built into each of ari's modules, with ARI_MODULE_INTERFACE naming its ModuleInterface
// (tools/ari/CMakeLists.txt): the version it reports, which ari checks before it calls anything
// else of the module.
#include "base/ModuleInterfaces.h"

extern "C" __attribute__((visibility("default"))) int ariModuleInterface()
{
    return ari::ARI_MODULE_INTERFACE.version;
}
