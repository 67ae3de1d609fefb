#!/usr/bin/env bash
# Installs what running Pagivo needs, builds the program alone and starts it. The tests, the
# benchmarks and the packaging tools are left out: scripts/test.sh installs and builds those.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

echo "Installing and building only what running Pagivo needs (no tests, benchmarks or" \
    "packaging tools; scripts/test.sh builds everything)."
install_missing_packages
build_program
exec "$BUILD_DIR/src/pagivo" "$@"
