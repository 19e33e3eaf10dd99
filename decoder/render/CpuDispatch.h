#pragma once
// Hot kernels exist twice: for the baseline x86-64 instruction set and for AVX2. Both are the
// same always-inlined body compiled for each target, so their results are identical (no FMA
// contraction, the same IEEE operations in wider registers); the frame plan picks one once.
#if defined(__x86_64__) && defined(__GNUC__)
#define ARRIRAW_TARGET_AVX2 __attribute__((target("avx2,f16c")))
#else
#define ARRIRAW_TARGET_AVX2
#endif
#define ARRIRAW_FORCE_INLINE inline __attribute__((always_inline))
// For a kernel's per-pixel body written as a lambda: the inliner may leave a large one out of
// line, and then it is compiled for the baseline target, one pixel per call, even inside the
// AVX2 kernel.
#define ARRIRAW_INLINE_LAMBDA __attribute__((always_inline))

namespace ArriRaw::render {

// True when the AVX2 variants (which also use F16C) may run on this CPU.
bool cpuHasAvx2() noexcept;

} // namespace ArriRaw::render
