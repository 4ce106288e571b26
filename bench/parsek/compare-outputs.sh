#!/usr/bin/env bash
# Compares the files two builds of the processor write for the office building,
# the reference building beside it and the generated benchmark buildings, byte
# for byte, with the run's date, time of day and clock times masked (they are
# the only words that may differ between two runs of one build).
#
#   bench/parsek/compare-outputs.sh BEFORE-BIN AFTER-BIN [SPACES...]
#
# BEFORE-BIN and AFTER-BIN are two builds of bench_parsek_outputs (keep a copy
# of the first before rebuilding); SPACES defaults to "1000 3000". Exits 0 when
# every file is the same, 1 naming the files that differ.
set -euo pipefail

if [[ $# -lt 2 ]]; then
  echo "usage: $0 BEFORE-BIN AFTER-BIN [SPACES...]" >&2
  exit 2
fi
before=$(realpath "$1")
after=$(realpath "$2")
shift 2
spaces=("$@")
[[ ${#spaces[@]} -eq 0 ]] && spaces=(1000 3000)

here=$(cd "$(dirname "$0")" && pwd)
office="$here/../../parsek/tests/data/office"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$before" "$work/before" "$office" "${spaces[@]}" >/dev/null
"$after" "$work/after" "$office" "${spaces[@]}" >/dev/null

# Same-length masks, so that every other byte keeps its offset.
mask() {
  perl -0777 -pe '
    s{\d{1,2}/\d\d/\d{4} +\d{1,2}:\d\d:\d\d}{"#" x length($&)}ge;
    s{(clock time \(secs\) = +)([\d.]+)}{$1 . ("#" x length($2))}ge;
    s{(elapsed time of +)([\d.]+)}{$1 . ("#" x length($2))}ge;
  ' "$1"
}

source "$here/../compare-trees.sh"
compare_trees "$work/before" "$work/after" mask
