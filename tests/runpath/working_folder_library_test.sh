#!/bin/bash
# A library in the folder where ari runs is never loaded: a libfontconfig.so.1 whose constructor
# leaves a mark is planted there, and `ari --version` (which also loads the OpenImageIO module),
# `ari info` (the reader and the decoder) and a `--burn-in` convert (the font module, which links
# fontconfig) run in that folder. Every run path is checked by
# build_tree_run_paths_test.sh; this is what an empty entry in one does. The environment comes
# from CMakeLists.txt.
set -euo pipefail
unset LD_LIBRARY_PATH IOARI_PLUGIN ARI_OIIO_MODULE ARI_IMAGEWRITER

fail() { echo "FAIL: $*" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bin=$BIN_DIR
"$bin/ari" make --width 64 --height 36 "$work/frame.ari" >/dev/null

cat >"$work/planted.cpp" <<'CODE'
#include <dlfcn.h>
#include <cstdio>
// Appends this library's file name to "planted-library-loaded" in the working folder.
__attribute__((constructor)) static void markLoaded()
{
    Dl_info info{};
    dladdr(reinterpret_cast<void*>(&markLoaded), &info);
    if (FILE* mark = std::fopen("planted-library-loaded", "a")) {
        std::fprintf(mark, "%s\n", info.dli_fname ? info.dli_fname : "?");
        std::fclose(mark);
    }
}
CODE
"$CXX_COMPILER" -shared -fPIC -o "$work/planted.so" "$work/planted.cpp"

# ari's font module links fontconfig (burn-in): a stand-in found first is loaded with it, and
# fails its load (ari loads its modules with every symbol bound) with the stand-in's path.
planted=$work/folder
mkdir "$planted"
"$READELF" -d "$bin/ari_fonts.so" | grep -q 'NEEDED.*\[libfontconfig\.so\.1\]' ||
    fail "ari_fonts.so no longer links libfontconfig.so.1: plant another library it links"
cp "$work/planted.so" "$planted/libfontconfig.so.1"

version=0 info=0
(cd "$planted" && "$bin/ari" --version >"$work/version.out" 2>&1) || version=$?
(cd "$planted" && "$bin/ari" info "$work/frame.ari" >"$work/info.out" 2>&1) || info=$?
# Whether a font is found (and the movie written) depends on the machine; only the load counts.
(cd "$planted" && "$bin/ari" convert -q --burn-in "$work/frame.ari" "$work/burnt.mov" >/dev/null 2>"$work/burn-in.err") || true
if grep -q "cannot load" "$work/burn-in.err"; then fail "the font module: $(cat "$work/burn-in.err")"; fi
[[ ! -e $planted/planted-library-loaded ]] ||
    fail "loaded from the working folder: $(sort -u "$planted/planted-library-loaded" | tr '\n' ' ')"
[[ $version == 0 ]] || fail "ari --version exits $version: $(cat "$work/version.out")"
[[ $info == 0 ]] || fail "ari info exits $info: $(cat "$work/info.out")"
echo "libfontconfig.so.1 in the working folder: not loaded"
