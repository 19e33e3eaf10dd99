#include "render/CpuDispatch.h"

namespace ArriRaw::render {

bool cpuHasAvx2() noexcept {
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("f16c");
    return has;
#else
    return false;
#endif
}

} // namespace ArriRaw::render
