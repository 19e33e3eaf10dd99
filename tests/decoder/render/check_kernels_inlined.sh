#!/usr/bin/env bash
# The vector kernels' per-pixel bodies are lambdas that must be inlined into the kernel compiled
# for AVX2: one left out of line is compiled for the baseline target and runs a pixel per call
# (it once cost a quarter of the default tier's time with the same output, so no test of the
# pixels can see it). Lists any lambda of the renderer that an optimised build left as a function
# taking a generic site or pixel argument.
#
#   check_kernels_inlined.sh LIBARRIRAW
set -euo pipefail
lib=$1
command -v nm >/dev/null || { echo "nm not found (Debian: binutils)" >&2; exit 2; }
outlined=$(nm -C --defined-only "$lib" | grep -E 'ArriRaw::render::.*\{lambda\(auto' || true)
if [ -n "$outlined" ]; then
  echo "kernel bodies left out of line in $lib:" >&2
  echo "$outlined" >&2
  exit 1
fi
