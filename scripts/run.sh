#!/usr/bin/env bash
# Builds everything, then starts Talvane from the build's program directory.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${TALVANE_BUILD_DIR:-build}
bash scripts/build.sh
exec "$BUILD_DIR/bin/talvane" "$@"
