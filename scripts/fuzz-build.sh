#!/usr/bin/env bash
# Builds every fuzz target and every library with clang and libFuzzer
# (AddressSanitizer and UndefinedBehaviorSanitizer on, as for real fuzzing)
# into build-fuzz/ (or $TALVANE_FUZZ_DIR), then runs each fuzz target once over
# its saved inputs. This keeps the fuzzing route of CONTRIBUTING.md building,
# and every library compiling with clang as well as gcc (the windows' too: the
# build has its GUI option on, so the fuzz targets over them exist); the plain
# build replays the same inputs as tests.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${TALVANE_FUZZ_DIR:-build-fuzz}
bash scripts/install-deps.sh clang libclang-rt-14-dev
CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTALVANE_FUZZ=ON -DTALVANE_GUI=ON -DTALVANE_BENCH=OFF -DTALVANE_DEBUG_INFO="${TALVANE_DEBUG_INFO:-full}"
mapfile -t targets < <(cmake --build "$BUILD_DIR" --target help | sed -n 's/^\([a-z0-9_]*_fuzze\?r\?\): .*/\1/p' | sort -u)
cmake --build "$BUILD_DIR" --parallel "$(nproc)" --target "${targets[@]}" talvane_libraries
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:detect_odr_violation=0}
cd "$BUILD_DIR"
ctest -L fuzz --output-on-failure --parallel "$(nproc)" --timeout 600
