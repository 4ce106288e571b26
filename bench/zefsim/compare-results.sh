#!/usr/bin/env bash
# Compares the result files two builds of the engine write for the reference
# office, the building-envelope test cases and the generated buildings, byte
# for byte: speed work must not change a result.
#
#   bench/zefsim/compare-results.sh BEFORE-BIN AFTER-BIN [SPACES...]
#
# BEFORE-BIN and AFTER-BIN are two builds of zefsim_run_outputs (keep a copy
# of the first before rebuilding); SPACES defaults to "10 40". Exits 0 when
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
[[ ${#spaces[@]} -eq 0 ]] && spaces=(10 40)

here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$before" "$work/before" "${spaces[@]}" >/dev/null
"$after" "$work/after" "${spaces[@]}" >/dev/null

source "$here/../compare-trees.sh"
compare_trees "$work/before" "$work/after"
