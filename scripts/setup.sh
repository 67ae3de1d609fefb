#!/usr/bin/env bash
# Shared by run.sh, test.sh and fuzz.sh: installs what a fresh Debian 12 machine lacks, then
# configures and builds Pagivo into the folder named by BUILD_DIR (default: build).
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build}

# What building and running the program needs: the compiler and build tools, Qt with its
# translation tools, the PDF libraries, the fonts of the interface and the page numbers, and
# the readers of WebP and TIFF, the text recognition engine and its data. scripts/run.sh installs
# these alone.
PACKAGES=(
    build-essential cmake ninja-build
    qt6-base-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools libgl-dev
    pkg-config libqpdf-dev zlib1g-dev
    fonts-noto-cjk fonts-liberation
    qt6-image-formats-plugins qt6-translations-l10n
    libtesseract-dev tesseract-ocr-eng tesseract-ocr-chi-sim
)

# What the tests, the benchmarks and the package checks need besides: a display server and
# its tools for the real-window tests, image and PDF tools for fixtures and read-back, the
# Debian packaging and metadata checkers, and the formatter.
TEST_PACKAGES=(
    xvfb xauth xdotool imagemagick poppler-utils img2pdf
    desktop-file-utils clang-format
    dpkg-dev file lintian appstream
)

install_missing_packages() {
    local missing=()
    for package in "${PACKAGES[@]}" "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' \
            || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

configure_pagivo() {
    cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" "$@"
}

# Configures with the given options and builds every target they turn on.
build_pagivo() {
    configure_pagivo "$@"
    cmake --build "$BUILD_DIR" --parallel
}

# Configures without tests, benchmarks or fuzz targets and builds the program alone.
build_program() {
    configure_pagivo -DPAGIVO_BUILD_TESTS=OFF -DPAGIVO_BUILD_BENCH=OFF -DPAGIVO_FUZZ=OFF "$@"
    cmake --build "$BUILD_DIR" --parallel --target pagivo
}
