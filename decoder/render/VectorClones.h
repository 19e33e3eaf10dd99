#pragma once
// Hot per-pixel functions are compiled twice, for AVX2 and for the baseline, and the loader
// picks the one the CPU runs. The build stays portable; results are identical (no FMA
// contraction, the same IEEE operations in wider registers).
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define ARRIRAW_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define ARRIRAW_VECTOR_CLONES
#endif
