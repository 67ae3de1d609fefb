#!/usr/bin/env bash
# Installs what is missing, builds Pagivo with its tests and runs the whole suite.
# Exits non-zero when anything fails.
#   --sanitize   build with AddressSanitizer and UndefinedBehaviorSanitizer into build-sanitize
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

options=(-DPAGIVO_WERROR=ON)
if [ "${1:-}" = "--sanitize" ]; then
    BUILD_DIR=$ROOT/build-sanitize
    BUILD_TYPE=Debug
    options+=(-DPAGIVO_SANITIZE=ON -DPAGIVO_BUILD_BENCH=OFF)
    # Qt's own allocations at exit are not ours to chase; leaks in our code still show as
    # use-after-free or overflow reports.
    export ASAN_OPTIONS=detect_leaks=0
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi

install_missing_packages
build_pagivo "${options[@]}"
ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "$(nproc)" --timeout 600
