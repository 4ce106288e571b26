#!/usr/bin/env bash
# Builds everything, then runs every test and prints CTest's summary.
# "test.sh build" only builds, "test.sh run" only runs the tests of a finished
# build (CI times the two apart).
#
# With TALVANE_SANITIZE set (e.g. TALVANE_SANITIZE=address,undefined) the same
# suite is built with those sanitizers into its own folder (build-sanitize
# unless TALVANE_BUILD_DIR says otherwise) and any finding fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
STEP=${1:-all}
case "$STEP" in
  all | build | run) ;;
  *) echo "usage: $0 [build|run]" >&2; exit 2 ;;
esac
CONFIG=()
if [ -n "${TALVANE_SANITIZE:-}" ]; then
  export TALVANE_BUILD_DIR=${TALVANE_BUILD_DIR:-build-sanitize}
  CONFIG=(-DTALVANE_SANITIZE="$TALVANE_SANITIZE" -DTALVANE_BENCH=OFF)
  # Undefined behaviour stops the test at its first finding, as a memory fault does.
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
  # The shared libraries compile common/ in, as do the programs and tests that
  # load them: the same definitions twice, by design, which ASan's one-definition
  # check would report as a violation.
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1:detect_odr_violation=0}
  # Leaks of outside libraries the process keeps to its end (scripts/lsan.supp).
  export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0}
fi
BUILD_DIR=${TALVANE_BUILD_DIR:-build}
[ "$STEP" = run ] || bash scripts/build.sh "${CONFIG[@]}"
[ "$STEP" = build ] && exit 0
cd "$BUILD_DIR"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
