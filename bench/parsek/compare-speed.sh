#!/usr/bin/env bash
# Times two builds of bench_parsek in one run, alternating them round by round
# so that both see the same load on a shared machine, and prints the median
# CPU time and the median wall time of each benchmark for each build.
#
#   bench/parsek/compare-speed.sh [-r ROUNDS] [-f FILTER] NAME=BIN [NAME=BIN...]
#
# FILTER is a --benchmark_filter regex (default: the reading of the 1,000- and
# 3,000-space buildings, the first read of a process and the tokenising pass);
# ROUNDS defaults to 7.
set -euo pipefail

rounds=7
filter='BM_ReadBuilding/[0-9]+/0|BM_FirstRead|BM_TokenizeBuilding'
while getopts "r:f:" opt; do
  case $opt in
    r) rounds=$OPTARG ;;
    f) filter=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
if [[ $# -lt 1 ]]; then
  echo "usage: $0 [-r ROUNDS] [-f FILTER] NAME=BIN [NAME=BIN...]" >&2
  exit 2
fi

out=$(mktemp)
trap 'rm -f "$out"' EXIT
for ((round = 1; round <= rounds; round++)); do
  for arg in "$@"; do
    name=${arg%%=*}
    bin=${arg#*=}
    # One repetition a round; each line: build, benchmark, CPU and wall
    # milliseconds.
    "$bin" --benchmark_filter="$filter" --benchmark_format=csv 2>/dev/null |
      awk -F, -v build="$name" 'index($1, "\"BM_") == 1 && $4 != "" {
          gsub(/"/, "", $1);
          f = 1; if ($5 == "ns") f = 1e-6; else if ($5 == "us") f = 1e-3; else if ($5 == "s") f = 1e3;
          print build, $1, $4 * f, $3 * f }' >>"$out"
  done
done

# Medians, in the order the benchmarks first appear.
awk 'function median(k, col,   m, a, b, t, s) {
      m = n[k];
      for (a = 1; a <= m; a++) s[a] = v[k, a, col];
      for (a = 1; a <= m; a++) for (b = a + 1; b <= m; b++) if (s[b] < s[a]) { t = s[a]; s[a] = s[b]; s[b] = t }
      return (m % 2) ? s[(m + 1) / 2] : (s[m / 2] + s[m / 2 + 1]) / 2;
    }
  { key = $1 " " $2; if (!(key in n)) order[++keys] = key; ++n[key]; v[key, n[key], 1] = $3; v[key, n[key], 2] = $4 }
  END {
    printf "%-10s %-32s %10s %10s %6s\n", "build", "benchmark", "CPU ms", "wall ms", "runs";
    for (i = 1; i <= keys; i++) {
      k = order[i];
      split(k, parts, " ");
      printf "%-10s %-32s %10.2f %10.2f %6d\n", parts[1], parts[2], median(k, 1), median(k, 2), n[k];
    }
  }' "$out"
