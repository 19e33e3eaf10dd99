#!/bin/bash
# check_run_paths.sh READELF [--relocatable|--none] FOLDER...
# Reads the RUNPATH and RPATH of every ELF file under FOLDER and fails on an entry the loader
# would take relative to the working folder: an empty one (`a::b`, a trailing `:`) or a relative
# one. Allowed: absolute folders and $ORIGIN (or ${ORIGIN}) on its own or followed by `/`; with
# --relocatable only $ORIGIN ones (a prefix that is moved), with --none no run path at all (a
# system package, whose libraries are on the loader's own path). Prints every offending file.
set -euo pipefail
readelf=$1
shift
mode=any
case ${1:-} in
    --relocatable) mode=relocatable; shift ;;
    --none) mode=none; shift ;;
esac

# Empty when the loader may use `entry`, else why not.
entry_fault() {
    # shellcheck disable=SC2016  # the literal $ORIGIN, which the loader expands
    case $1 in
        '$ORIGIN' | '$ORIGIN/'* | '${ORIGIN}' | '${ORIGIN}/'*) ;;
        '') echo "an empty entry (the working folder)" ;;
        /*) [[ $mode == any ]] || echo "'$1' is absolute (a moved prefix would reach back)" ;;
        *) echo "'$1' is relative to the working folder" ;;
    esac
}

bad=0
checked=0
while IFS= read -r -d '' file; do
    magic=
    LC_ALL=C IFS= read -r -N 4 magic <"$file" 2>/dev/null || true
    [[ $magic == $'\x7fELF' ]] || continue
    checked=$((checked + 1))
    # Lines like: 0x...1d (RUNPATH)  Library runpath: [$ORIGIN:/usr/lib]
    while IFS= read -r line; do
        [[ $line =~ \((RUNPATH|RPATH)\).*\[(.*)\]$ ]] || continue
        tag=${BASH_REMATCH[1]} value=${BASH_REMATCH[2]}
        if [[ $mode == none ]]; then
            echo "$file: $tag [$value]: a system package's binaries have no run path" >&2
            bad=1
            continue
        fi
        # Split on ':' keeping empty entries (a trailing ':' is one more, empty, entry).
        rest=$value: faults=
        while [[ -n $rest ]]; do
            fault=$(entry_fault "${rest%%:*}")
            rest=${rest#*:}
            [[ -z $fault || $faults == *"$fault"* ]] || faults+=${faults:+; }$fault
        done
        if [[ -n $faults ]]; then
            echo "$file: $tag [$value]: $faults" >&2
            bad=1
        fi
    done < <("$readelf" -d "$file" 2>/dev/null || true)
done < <(find "$@" -type f ! -name '*.o' ! -name '*.a' ! -name '*.cpp' ! -name '*.h' -print0)

[[ $checked -gt 0 ]] || { echo "no ELF file under $*" >&2; exit 1; }
[[ $bad == 0 ]] || exit 1
echo "run paths of $checked ELF files: none relative to the working folder"
