#!/bin/bash
# Installs the build into a prefix, moves the prefix, and checks that it works from where it
# landed: ari and its modules, the plug-ins, the file list, and the decoder as a library
# (find_package and pkg-config). The environment comes from tests/install/CMakeLists.txt.
set -euo pipefail
unset LD_LIBRARY_PATH IOARI_PLUGIN ARI_OIIO_MODULE ARI_IMAGEWRITER ARI_OCIO_CONFIG OIIO_LIBRARY_PATH

fail() { echo "FAIL: $*" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$BUILD_DIR" --prefix "$work/staged" >/dev/null
mv "$work/staged" "$work/moved"
prefix=$work/moved
ari=$prefix/$BINDIR/ari

# The installed file list: the parts a user runs or links, and only the decoder's public headers.
plugins=("$LIBDIR/io_ari/io_ari.so")
[[ $WITH_OIIO_PLUGIN == 1 ]] && plugins+=("$LIBDIR/io_ari/ari.imageio.so")
for file in "$BINDIR/ari" "${plugins[@]}" \
            "$LIBDIR/ari/ari_oiio.so" "$LIBDIR/ari/ari_ocio.so" "$LIBDIR/ari/ari_imagefiles.so" "$LIBDIR/ari/ari_fonts.so" \
            "$DATADIR/ari/config.ocio" "$DATADIR/man/man1/ari.1" \
            "$LIBDIR/libarriraw.so" "$LIBDIR/cmake/ArriRaw/ArriRawConfig.cmake" \
            "$LIBDIR/cmake/ArriRaw/ArriRawConfigVersion.cmake" "$LIBDIR/pkgconfig/arriraw.pc" \
            "$INCLUDEDIR/ArriRaw/ArriRaw.h" "$INCLUDEDIR/ArriRawMeta/ArriFileHeaderV3.h"; do
    [[ -f $prefix/$file ]] || fail "$file is not installed"
done
stray=$(cd "$prefix/$INCLUDEDIR" && find . -type f | grep -v -E '^\./(ArriRaw|ArriRawMeta)/[^/]+\.h$' || true)
[[ -z $stray ]] || fail "headers outside ArriRaw/ and ArriRawMeta/: $stray"
for library in arriraw KelFB; do
    soname=$("$READELF" -d "$prefix/$LIBDIR/lib$library.so.0" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')
    [[ $soname == "lib$library.so.0" ]] || fail "lib$library's SONAME is '$soname'"
done
# Every run path entry starts at the binary ($ORIGIN): none is empty or relative (the loader would
# read it from the working folder), none absolute (the moved prefix would reach back into the build).
bash "$SOURCE_DIR/tests/support/check_run_paths.sh" "$READELF" --relocatable "$prefix" >/dev/null ||
    fail "run paths of the installed binaries (above)"

# ari from the moved prefix: the reader, the image file module (TIFF, EXR), the review's module and
# config.
"$ari" make --width 320 --height 180 "$work/frame.ari" >/dev/null
info=$("$ari" info --json "$work/frame.ari")
width=$(sed -n 's/.*"width":\([0-9]*\).*/\1/p' <<<"$info")
height=$(sed -n 's/.*"height":\([0-9]*\).*/\1/p' <<<"$info")
[[ $width -gt 0 && $height -gt 0 ]] || fail "ari info: $info"
for output in frame.ppm frame.tif frame.exr review.jpg; do
    options=()
    [[ $output == review.* ]] && options=(--review)
    "$ari" convert "${options[@]}" "$work/frame.ari" "$work/$output" >/dev/null 2>"$work/convert.err" ||
        fail "ari convert to $output: $(cat "$work/convert.err")"
    [[ -s $work/$output ]] || fail "ari convert wrote no $output"
done

# OpenImageIO finds the plug-in, and the plug-in the reader, through the one folder.
if [[ $WITH_OIIO_PLUGIN == 1 && -z $SANITIZER_FLAGS ]]; then
    format=$(OIIO_LIBRARY_PATH=$prefix/$LIBDIR/io_ari "$IINFO" "$work/frame.ari" | tr -s " ")
    [[ $format == *"$width x $height, 3 channel, uint16 ari"* ]] || fail "iinfo: $format"
fi

# A downstream build through find_package: its decode is the one the reader gives ari.
cmake -S "$SOURCE_DIR/examples/decode_to_ppm" -B "$work/example" -G "$GENERATOR" \
      -DCMAKE_CXX_COMPILER="$CXX_COMPILER" -DCMAKE_CXX_FLAGS="$SANITIZER_FLAGS" \
      -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF >/dev/null
cmake --build "$work/example" >/dev/null
"$work/example/decode_to_ppm" "$work/frame.ari" "$work/example.ppm" >/dev/null
header=$(head -c 64 "$work/example.ppm" | head -n 3 | tr '\n' ' ')
[[ $header == "P6 $width $height 65535 " ]] || fail "the example's PPM header is '$header'"
[[ $(stat -c %s "$work/example.ppm") -eq $(( ${#header} + width * height * 6 )) ]] ||
    fail "the example's PPM does not hold $width x $height 16-bit RGB samples"
cmp -s "$work/example.ppm" "$work/frame.ppm" || fail "the example's decode differs from ari convert's"

# And through pkg-config, from the moved prefix.
flags=$(PKG_CONFIG_PATH=$prefix/$LIBDIR/pkgconfig "$PKG_CONFIG" --cflags --libs arriraw)
[[ $flags == *"-I$prefix/"* && $flags == *-larriraw* ]] || fail "pkg-config arriraw: $flags"
# shellcheck disable=SC2086  # the flags are words
"$CXX_COMPILER" -std=c++20 $SANITIZER_FLAGS "$SOURCE_DIR/examples/decode_to_ppm/decode_to_ppm.cpp" $flags \
    -Wl,-rpath,"$prefix/$LIBDIR" -o "$work/decode_to_ppm_pc"
"$work/decode_to_ppm_pc" "$work/frame.ari" "$work/pc.ppm" >/dev/null
cmp -s "$work/pc.ppm" "$work/frame.ppm" || fail "the pkg-config build's decode differs"
echo "installed, moved and used: $prefix"
