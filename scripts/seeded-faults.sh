#!/usr/bin/env bash
# Seeded faults: applies each fault of scripts/seeded-faults.list to its source
# file, one at a time, rebuilds the fault's targets in a build tree, runs the
# fault's tests and expects at least one of them to fail ("killed"). The file
# is restored byte for byte from a copy after each fault, and on every way
# out of the script.
#
#   scripts/seeded-faults.sh [BUILD_DIR] [NAME_REGEX]
#
# BUILD_DIR defaults to build/ (configured already; GUI faults need
# -DTALVANE_GUI=ON). NAME_REGEX picks faults by name (default: all).
# Prints one line per fault: "killed", "SURVIVED", "not applicable" (the
# original text is not found exactly once) or "BUILD FAILED". Exits non-zero
# unless every fault was killed. Before the faults, each test set is run once
# on the unchanged sources and must pass, so that a kill means something.
#
# The list: blocks separated by blank lines, '#' starts a comment line.
#   fault:   short name
#   file:    source file, relative to the checkout
#   from:    the exact original text (one line, leading blanks trimmed)
#   to:      its faulty replacement
#   targets: build targets to rebuild (space-separated)
#   tests:   ctest -R regex of the tests to run
set -uo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-build}"
pick="${2:-.}"
list="$root/scripts/seeded-faults.list"
[[ "$build" = /* ]] || build="$root/$build"
if [[ ! -f "$build/CMakeCache.txt" ]]; then
    echo "seeded-faults: $build is not a configured build tree" >&2
    exit 2
fi
jobs="${SEEDED_FAULTS_JOBS:-3}"

scratch="$(mktemp -d)"
current="" # the file a fault is applied to, while it is
restore()
{
    if [[ -n "$current" ]]; then
        # A plain copy: a new modification time, so the next build rebuilds.
        cp "$scratch/original" "$root/$current"
        current=""
    fi
}
cleanup()
{
    restore
    rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# ---- read the list
names=() files=() froms=() tos=() targetss=() testss=()
flush()
{
    if [[ -n "${f_name:-}" ]]; then
        if [[ -z "${f_file:-}" || -z "${f_from:-}" || -z "${f_to+x}" || -z "${f_targets:-}" || -z "${f_tests:-}" ]]; then
            echo "seeded-faults: fault '$f_name' lacks a field" >&2
            exit 2
        fi
        if [[ "$f_name" =~ $pick ]]; then
            names+=("$f_name") files+=("$f_file") froms+=("$f_from") tos+=("$f_to")
            targetss+=("$f_targets") testss+=("$f_tests")
        fi
    fi
    unset f_name f_file f_from f_to f_targets f_tests
}
while IFS= read -r line || [[ -n "$line" ]]; do
    [[ "$line" =~ ^[[:space:]]*# ]] && continue
    if [[ -z "${line//[[:space:]]/}" ]]; then
        flush
        continue
    fi
    key="${line%%:*}"
    value="${line#*:}"
    value="${value#"${value%%[![:space:]]*}"}"
    case "$key" in
    fault) f_name="$value" ;;
    file) f_file="$value" ;;
    from) f_from="$value" ;;
    to) f_to="$value" ;;
    targets) f_targets="$value" ;;
    tests) f_tests="$value" ;;
    *)
        echo "seeded-faults: unknown field '$key' in $list" >&2
        exit 2
        ;;
    esac
done <"$list"
flush
if [[ ${#names[@]} -eq 0 ]]; then
    echo "seeded-faults: no fault matches '$pick'" >&2
    exit 2
fi

build_targets()
{
    # shellcheck disable=SC2086 # the targets are a space-separated list
    cmake --build "$build" -j"$jobs" --target $1 >"$scratch/build.log" 2>&1
}
# Runs the tests of a regex; 0 when all passed, 1 when one failed, 2 when
# none matched.
run_tests()
{
    local n
    n=$(cd "$build" && ctest -N -R "$1" | sed -n 's/^Total Tests: //p')
    [[ "${n:-0}" -gt 0 ]] || return 2
    (cd "$build" && ctest -j"$jobs" -R "$1" --timeout 300 >"$scratch/test.log" 2>&1) && return 0
    return 1
}

# ---- the unchanged sources: every test set builds and passes
all_targets="$(printf '%s\n' "${targetss[@]}" | tr ' ' '\n' | sort -u | tr '\n' ' ')"
if ! build_targets "$all_targets"; then
    tail -20 "$scratch/build.log" >&2
    echo "seeded-faults: the unchanged sources do not build" >&2
    exit 2
fi
declare -A checked=()
for i in "${!names[@]}"; do
    regex="${testss[$i]}"
    [[ -n "${checked[$regex]:-}" ]] && continue
    checked[$regex]=1
    run_tests "$regex"
    case $? in
    1)
        tail -30 "$scratch/test.log" >&2
        echo "seeded-faults: tests '$regex' fail on the unchanged sources" >&2
        exit 2
        ;;
    2)
        echo "seeded-faults: no test matches '$regex' (fault ${names[$i]})" >&2
        exit 2
        ;;
    esac
done

# ---- the faults, one at a time
failures=0 killed=0
for i in "${!names[@]}"; do
    name="${names[$i]}" file="${files[$i]}" from="${froms[$i]}" to="${tos[$i]}"
    path="$root/$file"
    verdict=""
    if [[ ! -f "$path" ]]; then
        verdict="not applicable (no file $file)"
    else
        text="$(cat "$path"; printf x)"
        text="${text%x}"
        rest="$text" count=0
        while [[ "$rest" == *"$from"* && $count -lt 2 ]]; do
            rest="${rest#*"$from"}"
            count=$((count + 1))
        done
        if [[ $count -ne 1 ]]; then
            verdict="not applicable (original text found $count times in $file)"
        fi
    fi
    if [[ -z "$verdict" ]]; then
        cp "$path" "$scratch/original"
        current="$file"
        printf '%s' "${text/"$from"/"$to"}" >"$path"
        if ! build_targets "${targetss[$i]}"; then
            verdict="BUILD FAILED"
        else
            run_tests "${testss[$i]}"
            case $? in
            0) verdict="SURVIVED" ;;
            1) verdict="killed" ;;
            *) verdict="not applicable (no test matches)" ;;
            esac
        fi
        restore
        if ! cmp -s "$scratch/original" "$path"; then
            echo "seeded-faults: $file was not restored" >&2
            exit 3
        fi
    fi
    [[ "$verdict" == killed ]] && killed=$((killed + 1)) || failures=$((failures + 1))
    printf '%-34s %-50s %s\n' "$name" "$file" "$verdict"
done

# Leave the build tree as the sources are.
build_targets "$all_targets" || echo "seeded-faults: rebuilding the unchanged sources failed" >&2
echo "seeded faults: $killed of ${#names[@]} killed"
[[ $failures -eq 0 ]]
