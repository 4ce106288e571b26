#!/usr/bin/env bash
# Takes the user guide's pictures: builds talvane_guide_screenshots_test, runs
# it on a virtual X display of 1280 x 1024 (so that the 3-D view, which needs
# OpenGL, is taken too), and copies its pictures into docs/images/ as
# 256-colour PNGs. Needs xvfb and ImageMagick (scripts/install-deps.sh).
# Look at every picture before committing it.
#   scripts/docs-screenshots.sh
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${TALVANE_BUILD_DIR:-build}
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  bash scripts/build.sh
else
  bash scripts/install-deps.sh
fi
cmake --build "$BUILD_DIR" --target talvane_guide_screenshots_test
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
TALVANE_GUIDE_IMAGES="$OUT" QT_QPA_PLATFORM=xcb \
  xvfb-run -a -s "-screen 0 1280x1024x24" "$BUILD_DIR/tests/talvane_guide_screenshots_test"
mkdir -p docs/images
for picture in "$OUT"/*.png; do
  convert "$picture" -strip -colors 256 "PNG8:docs/images/$(basename "$picture")"
done
ls -l docs/images
