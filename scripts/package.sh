#!/usr/bin/env bash
# Builds the deb preset's tree (build/deb: Release, prefix /usr, no run paths, no tests) and makes
# the Debian package build/package/ari-tools_<version>_<arch>.deb from its install rules with
# CPack (cmake/Packaging.cmake). Check it with `lintian build/package/*.deb`.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}

cmake --preset deb >/dev/null
cmake --build --preset deb -j "$jobs"
rm -f build/package/*.deb
cpack --config build/deb/CPackConfig.cmake
