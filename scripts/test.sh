#!/usr/bin/env bash
# Builds everything, then runs every test and prints CTest's summary.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${TALVANE_BUILD_DIR:-build}
bash scripts/build.sh
cd "$BUILD_DIR"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
