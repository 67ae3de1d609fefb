#!/usr/bin/env bash
# Builds Pagivo with its benchmarks (RelWithDebInfo) and prints the benchmark table.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build}
cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPAGIVO_BUILD_BENCH=ON >/dev/null
cmake --build "$BUILD_DIR" --target pagivo_bench >/dev/null
exec "$BUILD_DIR/bench/pagivo_bench" "$@"
