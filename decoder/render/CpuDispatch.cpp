#include "render/CpuDispatch.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <cpuid.h>
#endif

namespace ArriRaw::render {

bool cpuHasAvx2() noexcept {
#if defined(__x86_64__) && defined(__GNUC__)
    // F16C is read from CPUID leaf 1 (ECX bit 29): clang has no __builtin_cpu_supports("f16c").
    static const bool has = [] {
        unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
        const bool f16c = __get_cpuid(1, &eax, &ebx, &ecx, &edx) && (ecx & bit_F16C) != 0;
        return f16c && __builtin_cpu_supports("avx2");
    }();
    return has;
#else
    return false;
#endif
}

} // namespace ArriRaw::render
