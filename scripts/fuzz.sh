#!/usr/bin/env bash
# Builds the fuzz targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer into
# build-fuzz, replays every input kept in fuzz/regressions, then fuzzes each target for a
# bounded time. Exits non-zero when an input crashes a target, hangs it or exhausts its memory;
# that input is kept in build-fuzz/fuzz/findings/TARGET/ and its path printed.
#   scripts/fuzz.sh [--time SECONDS] [TARGET...] [-- LIBFUZZER-OPTION...]
#   TARGET: image or manifest (default: both). SECONDS per target: FUZZ_SECONDS, else 60.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

usage() {
    echo "usage: scripts/fuzz.sh [--time SECONDS] [image] [manifest] [-- LIBFUZZER-OPTION...]" >&2
    exit 2
}

seconds=${FUZZ_SECONDS:-60}
targets=()
extra=()
while [ $# -gt 0 ]; do
    case $1 in
        --time) [ $# -ge 2 ] || usage; seconds=$2; shift 2 ;;
        image | manifest) targets+=("$1"); shift ;;
        --) shift; extra=("$@"); break ;;
        *) usage ;;
    esac
done
[[ $seconds =~ ^[0-9]+$ ]] && [ "$seconds" -gt 0 ] || usage
[ ${#targets[@]} -gt 0 ] || targets=(image manifest)

BUILD_DIR=$ROOT/build-fuzz
# The seed script draws its images with ImageMagick.
install_missing_packages clang-14 libclang-rt-14-dev imagemagick
build_pagivo -DCMAKE_CXX_COMPILER=clang++-14 -DPAGIVO_FUZZ=ON \
    -DPAGIVO_BUILD_TESTS=OFF -DPAGIVO_BUILD_BENCH=OFF

fuzz_dir=$BUILD_DIR/fuzz
failed=()

# Runs one target: the kept regressions first, each once, then the fuzzer itself, which
# writes what it learns into a corpus of its own that later runs start from.
run_target() {
    local target=$1
    local binary=$fuzz_dir/fuzz_$target
    local findings=$fuzz_dir/findings/$target
    local corpus=$fuzz_dir/corpus/$target
    local options=(-timeout=20 -artifact_prefix="$findings/")
    [ -f "$ROOT/fuzz/$target.dict" ] && options+=(-dict="$ROOT/fuzz/$target.dict")
    mkdir -p "$findings" "$corpus"

    local regressions=()
    if [ -d "$ROOT/fuzz/regressions/$target" ]; then
        mapfile -t regressions < <(find "$ROOT/fuzz/regressions/$target" -type f | sort)
    fi
    if [ ${#regressions[@]} -gt 0 ]; then
        echo "fuzz_$target: replaying ${#regressions[@]} kept regression inputs"
        if ! "$binary" "${options[@]}" "${regressions[@]}"; then
            echo "fuzz_$target FAILED again on the kept input that the report above names." >&2
            return 1
        fi
    fi

    echo "fuzz_$target: fuzzing for $seconds s"
    local started
    started=$(date +%s)
    if ! "$binary" "${options[@]}" -max_total_time="$seconds" "${extra[@]}" \
        "$corpus" "$fuzz_dir/seeds/$target"; then
        echo "fuzz_$target FAILED. The input that made it fail:" >&2
        find "$findings" -type f -newermt "@$started" -printf '  %p\n' >&2
        echo "Once the fault is mended, copy it into fuzz/regressions/$target/." >&2
        return 1
    fi
}

for target in "${targets[@]}"; do
    run_target "$target" || failed+=("$target")
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "Fuzzing failed: ${failed[*]}" >&2
    exit 1
fi
echo "Fuzzing passed: ${targets[*]}"
