#!/usr/bin/env bash
# Installs the Debian 12 packages Talvane builds and tests with, and any
# further packages named as arguments. Does nothing when they are all present
# already; otherwise needs root (or sudo).
set -euo pipefail
PKGS=(
  g++ cmake ninja-build pkgconf
  qt6-base-dev libqt6opengl6-dev qt6-charts-dev qt6-svg-dev qt6-tools-dev qt6-tools-dev-tools libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libpng-dev libjpeg-dev libcurl4-openssl-dev libzip-dev libfontconfig-dev
  libvtk9-dev
  fonts-dejavu-core clang-format
  xvfb xauth x11-apps imagemagick
  "$@"
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
