#!/usr/bin/env bash
# Seeded faults: applies each fault of scripts/seeded-faults.list to its source
# file, one at a time, rebuilds what the file goes into, runs the tests of the
# test programs that hold its code and expects at least one of them to fail
# ("killed"). The file is restored byte for byte from a copy after each fault,
# and on every way out of the script.
#
#   scripts/seeded-faults.sh [--short] [--show] [BUILD_DIR] [NAME_REGEX]
#
# BUILD_DIR defaults to build/, built already (the build's dependency log says
# which objects a file goes into; GUI faults need -DTALVANE_GUI=ON). --short
# takes only the faults marked "short: yes" (the quick ones, for CI). --show
# prints each fault's programs and test count, and builds and runs nothing.
# NAME_REGEX picks faults by name (default: all). SEEDED_FAULTS_JOBS sets the
# build and test jobs (default: the processor count).
#
# A fault's tests come from the build, not from the list: the objects built
# from the file or including it (ninja's graph and dependency log), the libraries and
# programs linked from those (ninja's graph, followed link by link), and every
# test whose command runs one of those programs. Those programs are what is
# rebuilt.
#
# Prints one line per fault: "killed", "SURVIVED", "not applicable" (the
# original text is not found exactly once) or "BUILD FAILED". Exits non-zero
# unless every fault was killed. Before the faults, the tests of all faults
# are run once on the unchanged sources and must pass, so that a kill means
# something.
#
# The list: blocks separated by blank lines, '#' starts a comment line.
#   fault:   short name
#   file:    source file, relative to the checkout
#   from:    the exact original text (one line, leading blanks trimmed)
#   to:      its faulty replacement
#   short:   yes, for a fault of the short run (optional)
set -uo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
short="" show=""
while [[ "${1:-}" == --* ]]; do
    case "$1" in
    --short) short=1 ;;
    --show) show=1 ;;
    *)
        echo "seeded-faults: unknown option $1" >&2
        exit 2
        ;;
    esac
    shift
done
build="${1:-build}"
pick="${2:-.}"
list="$root/scripts/seeded-faults.list"
[[ "$build" = /* ]] || build="$root/$build"
if [[ ! -f "$build/CMakeCache.txt" || ! -f "$build/build.ninja" ]]; then
    echo "seeded-faults: $build is not a configured Ninja build tree" >&2
    exit 2
fi
build="$(cd "$build" && pwd)"
jobs="${SEEDED_FAULTS_JOBS:-$(nproc)}"
started=$SECONDS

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
names=() files=() froms=() tos=()
flush()
{
    if [[ -n "${f_name:-}" ]]; then
        if [[ -z "${f_file:-}" || -z "${f_from:-}" || -z "${f_to+x}" ]]; then
            echo "seeded-faults: fault '$f_name' lacks a field" >&2
            exit 2
        fi
        if [[ -n "${f_short:-}" && "$f_short" != yes ]]; then
            echo "seeded-faults: fault '$f_name': short is 'yes' or absent" >&2
            exit 2
        fi
        if [[ "$f_name" =~ $pick && (-z "$short" || -n "${f_short:-}") ]]; then
            names+=("$f_name") files+=("$f_file") froms+=("$f_from") tos+=("$f_to")
        fi
    fi
    unset f_name f_file f_from f_to f_short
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
    short) f_short="$value" ;;
    *)
        echo "seeded-faults: unknown field '$key' in $list" >&2
        exit 2
        ;;
    esac
done <"$list"
flush
if [[ ${#names[@]} -eq 0 ]]; then
    echo "seeded-faults: no fault matches '$pick'${short:+ among the short ones}" >&2
    exit 2
fi

# ---- what each fault's file goes into, from the build
# The objects whose recorded dependencies hold a file: "file<TAB>object" for
# each of the faults' files.
printf '%s\n' "${files[@]}" | sort -u >"$scratch/files"
ninja -C "$build" -t deps 2>/dev/null | awk -v build="$build" -v root="$root" -v wanted="$scratch/files" '
    function normal(p,    n, parts, out, i, k) {
        if (substr(p, 1, 1) != "/")
            p = build "/" p
        n = split(p, parts, "/")
        k = 0
        for (i = 1; i <= n; i++) {
            if (parts[i] == "" || parts[i] == ".")
                continue
            if (parts[i] == "..") { if (k > 0) k--; continue }
            out[++k] = parts[i]
        }
        p = ""
        for (i = 1; i <= k; i++)
            p = p "/" out[i]
        return p
    }
    BEGIN { while ((getline f < wanted) > 0) want[root "/" f] = f }
    /^[^ ].*: #deps/ { object = $1; sub(/:$/, "", object); next }
    /^    / { p = normal(substr($0, 5)); if (p in want) print want[p] "\t" object }
' >"$scratch/objects"

# A source file's own objects are in the build's graph even before a build.
while IFS= read -r file; do
    ninja -C "$build" -t query "$root/$file" 2>/dev/null |
        awk -v f="$file" '/^  outputs:/ { out = 1; next } out && /^    .*\.o$/ { print f "\t" substr($0, 5) }'
done <"$scratch/files" >>"$scratch/objects"
sort -u -o "$scratch/objects" "$scratch/objects"

# The link graph above those objects, followed upward through link steps
# only (a phony target or a generated file is no way up), a level a query:
# "node<TAB>rule<TAB>output" for each output of each node reached.
query()
{
    ninja -C "$build" -t query "$@" 2>/dev/null | awk -v build="$build/" '
        /^[^ ]/ { node = $0; sub(/:$/, "", node); rule = ""; out = 0; next }
        /^  input: / { rule = $2; next }
        /^  outputs:/ { out = 1; print node "\t" rule "\t"; next }
        /^    / && out {
            o = substr($0, 5)
            if (index(o, build) == 1) o = substr(o, length(build) + 1)
            print node "\t" rule "\t" o
        }
    '
}
: >"$scratch/graph"
mapfile -t frontier < <(cut -f2 "$scratch/objects" | sort -u)
declare -A queried=()
while [[ ${#frontier[@]} -gt 0 ]]; do
    for node in "${frontier[@]}"; do queried[$node]=1; done
    query "${frontier[@]}" >"$scratch/level"
    cat "$scratch/level" >>"$scratch/graph"
    # An object's outputs and a library's go on up; a program's do not.
    mapfile -t frontier < <(awk -F'\t' '$3 != "" && ($1 ~ /\.o$/ || $2 ~ /_LIBRARY_LINKER__/) { print $3 }' \
        "$scratch/level" | sort -u | while IFS= read -r node; do [[ -z "${queried[$node]:-}" ]] && echo "$node"; done)
done
# The programs linked from some objects, directly or through libraries.
linked_programs()
{
    printf '%s\n' "$@" | awk -F'\t' '
        FILENAME == "-" { reach[$0] = 1; order[++n] = $0; next }
        { rule[$1] = $2; if ($3 != "") outputs[$1] = outputs[$1] "\t" $3 }
        END {
            for (i = 1; i <= n; i++) {
                node = order[i]
                if (rule[node] ~ /_EXECUTABLE_LINKER__/) { print node; continue }
                if (node !~ /\.o$/ && rule[node] !~ /_LIBRARY_LINKER__/) continue
                c = split(outputs[node], outs, "\t")
                for (j = 2; j <= c; j++)
                    if (!(outs[j] in reach)) { reach[outs[j]] = 1; order[++n] = outs[j] }
            }
        }
    ' - "$scratch/graph" | sort -u
}

# Every test's number and the words of its command: "number<TAB>word".
(cd "$build" && ctest -N -V) 2>/dev/null | awk '
    match($0, /^[0-9]+: Test command: /) {
        n = $0; sub(/:.*/, "", n)
        rest = substr($0, RLENGTH + 1)
        c = split(rest, words, " ")
        for (i = 1; i <= c; i++) { w = words[i]; gsub(/"/, "", w); print n "\t" w }
    }
' >"$scratch/commands"

# Per file: the programs to rebuild (relative to the build tree) and the
# numbers of the tests that run them.
declare -A targets_of=() tests_of=()
while IFS= read -r file; do
    mapfile -t objects < <(awk -F'\t' -v f="$file" '$1 == f { print $2 }' "$scratch/objects" | sort -u)
    if [[ ${#objects[@]} -eq 0 ]]; then
        targets_of[$file]="" tests_of[$file]=""
        continue
    fi
    linked_programs "${objects[@]}" >"$scratch/linked"
    # The programs a test runs ("number<TAB>program", relative to the tree).
    awk -F'\t' -v build="$build/" '
        FILENAME == ARGV[1] { program[build $0] = $0; next }
        $2 in program { print $1 "\t" program[$2] }
    ' "$scratch/linked" "$scratch/commands" >"$scratch/these"
    targets_of[$file]="$(cut -f2 "$scratch/these" | sort -u | tr '\n' ' ')"
    tests_of[$file]="$(cut -f1 "$scratch/these" | sort -nu | tr '\n' ',')"
done <"$scratch/files"

if [[ -n "$show" ]]; then
    for i in "${!names[@]}"; do
        printf '%-34s %4d tests of: %s\n' "${names[$i]}" \
            "$(tr ',' '\n' <<<"${tests_of[${files[$i]}]}" | grep -c .)" "${targets_of[${files[$i]}]}"
    done
    exit 0
fi
for i in "${!names[@]}"; do
    if [[ -z "${tests_of[${files[$i]}]}" ]]; then
        echo "seeded-faults: no test runs a program built from ${files[$i]} (fault ${names[$i]}; is the tree built?)" >&2
        exit 2
    fi
done

build_targets()
{
    # shellcheck disable=SC2086 # the targets are a space-separated list
    ninja -C "$build" -j"$jobs" $1 >"$scratch/build.log" 2>&1
}
# Runs the tests of a list of numbers ("3,5,8,"); 0 when all passed, 1 when
# one failed (the run stops at the first failure).
run_tests()
{
    (cd "$build" && ctest -j"$jobs" -I "0,0,0,${1%,}" --stop-on-failure --timeout 300 >"$scratch/test.log" 2>&1) &&
        return 0
    return 1
}

# ---- the unchanged sources: the programs build and the tests pass
all_targets="" all_tests=""
for i in "${!names[@]}"; do
    all_targets+="${targets_of[${files[$i]}]} "
    all_tests+="${tests_of[${files[$i]}]}"
done
all_targets="$(tr ' ' '\n' <<<"$all_targets" | sort -u | tr '\n' ' ')"
all_tests="$(tr ',' '\n' <<<"$all_tests" | sed '/^$/d' | sort -nu | tr '\n' ',')"
if ! build_targets "$all_targets"; then
    tail -20 "$scratch/build.log" >&2
    echo "seeded-faults: the unchanged sources do not build" >&2
    exit 2
fi
if ! run_tests "$all_tests"; then
    tail -30 "$scratch/test.log" >&2
    echo "seeded-faults: the faults' tests fail on the unchanged sources" >&2
    exit 2
fi
printf 'seeded faults: %d tests of %d programs pass on the unchanged sources\n' \
    "$(tr ',' '\n' <<<"$all_tests" | grep -c .)" "$(wc -w <<<"$all_targets")"

# ---- the faults, one at a time
failures=0 killed=0
for i in "${!names[@]}"; do
    name="${names[$i]}" file="${files[$i]}" from="${froms[$i]}" to="${tos[$i]}"
    path="$root/$file"
    verdict=""
    fault_started=$SECONDS
    if [[ ! -f "$path" ]]; then
        verdict="not applicable (no file $file)"
    else
        text="$(
            cat "$path"
            printf x
        )"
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
        if ! build_targets "${targets_of[$file]}"; then
            verdict="BUILD FAILED"
        elif run_tests "${tests_of[$file]}"; then
            verdict="SURVIVED"
        else
            verdict="killed"
        fi
        restore
        if ! cmp -s "$scratch/original" "$path"; then
            echo "seeded-faults: $file was not restored" >&2
            exit 3
        fi
    fi
    [[ "$verdict" == killed ]] && killed=$((killed + 1)) || failures=$((failures + 1))
    printf '%-34s %-50s %-9s %4ds\n' "$name" "$file" "$verdict" $((SECONDS - fault_started))
done

# Leave the build tree as the sources are.
build_targets "$all_targets" || echo "seeded-faults: rebuilding the unchanged sources failed" >&2
echo "seeded faults: $killed of ${#names[@]} killed in $((SECONDS - started))s"
[[ $failures -eq 0 ]]
