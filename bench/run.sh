#!/usr/bin/env bash
# Builds Pagivo with its benchmarks (RelWithDebInfo) and prints the benchmark table.
# The text layer is measured against ocrmypdf, which only the benchmark needs.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build}
if ! command -v ocrmypdf >/dev/null; then
    sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends ocrmypdf
fi
cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPAGIVO_BUILD_BENCH=ON >/dev/null
cmake --build "$BUILD_DIR" --target pagivo_bench >/dev/null
exec "$BUILD_DIR/bench/pagivo_bench" "$@"
