#!/usr/bin/env bash
# Builds the Release tree and makes the Debian package build/package/ari-tools_<version>_<arch>.deb
# from its install rules with CPack (cmake/Packaging.cmake). Check it with
# `lintian build/package/*.deb`.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}

cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"
rm -f build/package/*.deb
cpack --config build/release/CPackConfig.cmake
