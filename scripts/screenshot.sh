#!/usr/bin/env bash
# Starts Talvane from the build's program directory on a virtual X display of
# 1280 x 1024, waits until the splash window has gone, and saves a picture of
# the whole screen as build/talvane-screenshot.png. Needs xvfb, xauth, xwd
# and ImageMagick (scripts/install-deps.sh).
#   scripts/screenshot.sh [seconds to wait, default 6]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${TALVANE_BUILD_DIR:-build}
WAIT=${1:-6}
PROGRAM="$BUILD_DIR/bin/talvane"
OUT="$BUILD_DIR/talvane-screenshot.png"
[ -x "$PROGRAM" ] || { echo "screenshot.sh: $PROGRAM is not built" >&2; exit 1; }
XWD=$(mktemp --suffix=.xwd)
trap 'rm -f "$XWD"' EXIT
export PROGRAM XWD WAIT
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  "$PROGRAM" & pid=$!
  sleep "$WAIT"
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "screenshot.sh: talvane ended before the picture was taken" >&2
    exit 1
  fi
  xwd -root -silent > "$XWD"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
'
convert "$XWD" "$OUT"
echo "$OUT"
