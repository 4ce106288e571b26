#!/usr/bin/env bash
# Configures and builds everything into build/ (or $TALVANE_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${TALVANE_BUILD_DIR:-build}
bash scripts/install-deps.sh
# TALVANE_DEBUG_INFO=lines keeps only line tables (CI's disk is small).
EXTRA=()
if [ -n "${TALVANE_DEBUG_INFO:-}" ]; then EXTRA=(-DTALVANE_DEBUG_INFO="$TALVANE_DEBUG_INFO"); fi
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE:-RelWithDebInfo} "${EXTRA[@]}" "$@"
cmake --build "$BUILD_DIR" --parallel "$(nproc)"
