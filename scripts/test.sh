#!/usr/bin/env bash
# Installs what is missing, builds Pagivo with its tests and runs the whole suite.
# Exits non-zero when anything fails.
#   --sanitize   build with AddressSanitizer and UndefinedBehaviorSanitizer into build-sanitize;
#                a leak, an invalid access or undefined behaviour fails its test
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

# Named every time: scripts/run.sh turns the tests and benchmarks off in the same build folder.
options=(-DPAGIVO_WERROR=ON -DPAGIVO_BUILD_TESTS=ON -DPAGIVO_BUILD_BENCH=ON)
if [ "${1:-}" = "--sanitize" ]; then
    BUILD_DIR=$ROOT/build-sanitize
    BUILD_TYPE=Debug
    options+=(-DPAGIVO_SANITIZE=ON -DPAGIVO_BUILD_BENCH=OFF)
    # A leak fails its test. The system libraries' own leaks at exit are named, by their
    # library frames alone, in the suppression file.
    export ASAN_OPTIONS=detect_leaks=1
    export LSAN_OPTIONS="suppressions='$ROOT/tests/lsan.supp':print_suppressions=0"
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi

install_missing_packages "${TEST_PACKAGES[@]}"
build_pagivo "${options[@]}"
ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "$(nproc)" --timeout 600
