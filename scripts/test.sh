#!/usr/bin/env bash
# Builds the Release tree and the AddressSanitizer+UBSan tree and runs the whole suite in both.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

for preset in release asan; do
  echo "== $preset: configure and build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset: test"
  ctest --preset "$preset" -j "$jobs" --timeout 600
done
