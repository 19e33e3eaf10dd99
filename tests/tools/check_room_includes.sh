#!/bin/bash
# check_room_includes.sh [ROOT]
# Holds the include rules of ari's rooms (tools/ari/CMakeLists.txt) over ROOT (default: the
# tools/ari folder beside this script's tests/): each room includes only itself and the rooms
# below it,
#   main.cpp -> commands -> convert -> {movie, formats} -> picture -> {frames, reader, output, make} -> base
# always by its room ("frames/FrameList.h", from ROOT); nothing includes modules/; a module
# includes its own files by name and, of the rooms, only base/ModuleBoundary.h,
# base/ModuleInterfaces.h, its entry header and the headers of the rooms' library-free files it
# compiles in too (its CMakeLists.txt names them); nor do the tests, benchmarks and other programs
# beside tools/ include modules/. Prints each include that breaks a rule; exit 1
# when there is one.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/../../tools/ari" && pwd)}

rooms="base frames reader output make picture formats movie convert commands"
# The rooms each room may include besides itself.
declare -A below=(
    [base]=""
    [frames]="base" [reader]="base" [output]="base" [make]="base"
    [picture]="frames reader output make base"
    [movie]="picture frames reader output make base"
    [formats]="picture frames reader output make base"
    [convert]="movie formats picture frames reader output make base"
    [commands]="convert movie formats picture frames reader output make base"
    [main]="commands convert movie formats picture frames reader output make base"
)
# What each module may include of the rooms: the boundary and the header of what crosses into it,
# which lives in the room that loads it.
declare -A entry=(
    [oiio]="base/ModuleBoundary.h base/ModuleInterfaces.h picture/OiioModule.h"
    [ocio]="base/ModuleBoundary.h base/ModuleInterfaces.h picture/OcioView.h"
    [ffmpeg]="base/ModuleBoundary.h base/ModuleInterfaces.h movie/MovieWriterEntry.h"
    [imagefiles]="base/ModuleBoundary.h base/ModuleInterfaces.h formats/ImageFileEntry.h picture/CameraToRec709.h base/RowBands.h formats/SampleRows.h picture/FramePixels.h"
    [fonts]="base/ModuleBoundary.h base/ModuleInterfaces.h movie/BurnInEntry.h base/Utf8Text.h"
)

is_room() { [[ " $rooms " == *" $1 "* ]]; }
bad=0
fault() { echo "$1: #include \"$2\": $3"; bad=1; }

while IFS= read -r -d '' file; do
    relative=${file#"$root"/}
    case $relative in
        modules/*/*) module=${relative#modules/}; module=${module%%/*}; room="" ;;
        */*) room=${relative%%/*}; module="" ;;
        *) room=main; module="" ;;
    esac
    if [[ -n $room && $room != main ]] && ! is_room "$room"; then
        echo "$relative: in $room/, which is no room (add it to tools/ari/CMakeLists.txt and here)"
        bad=1
        continue
    fi
    while IFS= read -r included; do
        first=${included%%/*}
        if [[ $included == modules/* ]]; then
            fault "$relative" "$included" "nothing includes a module"
        elif [[ $included != */* ]]; then
            # Only a module's own files go by name; anything else names its room or library.
            if [[ -z $module || ! -e $(dirname "$file")/$included ]]; then
                fault "$relative" "$included" "name the folder (a room from tools/ari, or the library's)"
            fi
        elif is_room "$first"; then
            if [[ -n $module ]]; then
                [[ " ${entry[$module]} " == *" $included "* ]] ||
                    fault "$relative" "$included" "module $module sees only ${entry[$module]}"
            elif [[ $first != "$room" && " ${below[$room]} " != *" $first "* ]]; then
                fault "$relative" "$included" "$room may include only ${below[$room]:-itself}"
            fi
        fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find "$root" -type f \( -name '*.cpp' -o -name '*.h' \) -print0)

# The tests and the other programs see ari's rooms, never its modules.
others=()
for folder in tests bench fuzz oiio; do
    [[ -d $root/../../$folder ]] && others+=("$root/../../$folder")
done
if ((${#others[@]})) && grep -rnE --include='*.cpp' --include='*.h' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"modules/' "${others[@]}"; then
    echo "nothing includes a module"
    bad=1
fi
exit $bad
