#!/bin/bash
# check_start_libraries.sh ARI
# The shared libraries the ari executable ARI needs at start (its NEEDED entries) are only these:
# what every run uses. A library that only some outputs or options need lives in one of ari's
# modules, loaded on first use (tools/ari/CMakeLists.txt); its return to this list makes every
# run map and relocate it, a few milliseconds of each one-frame convert. Prints each other
# library; exit 1 when there is one.
set -euo pipefail
ari=$1
# The runtime, the reader's host library and the decoder (libarriraw: --version and `ari make`),
# the command line's parser and TBB; the sanitizer runtimes of the ASan and TSan builds.
allowed='^(libc|libm|libgcc_s|libstdc\+\+|ld-linux-x86-64|libKelFB|libarriraw|libboost_program_options|libtbb|libasan|libubsan|libtsan)\.so'
needed=$(readelf -d "$ari" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[[ -n $needed ]] || { echo "$ari: no NEEDED entries read"; exit 1; }
others=$(grep -Ev "$allowed" <<<"$needed" || true)
if [[ -n $others ]]; then
    echo "$ari needs at start, and should load only when used:"
    echo "$others"
    exit 1
fi
