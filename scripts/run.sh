#!/usr/bin/env bash
# Installs what is missing, builds Pagivo and starts it.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

install_missing_packages
build_pagivo
exec "$BUILD_DIR/src/pagivo" "$@"
