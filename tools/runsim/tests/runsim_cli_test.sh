#!/bin/bash
# runsim's command line: odd names and options fail with a message naming
# the path and the reason (exit 1, never an abort or a hang); the errors of
# an input are printed one by one with the processor's listing; a folder that
# takes no file is named; a Ctrl-C at any point ends the command with exit 2
# and no figures; the thread count changes no result.
# Arguments: the runsim program, the reference data folder, the weather file.
set -u
runsim=$1 data=$2 weather=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

cp "$data"/* "$work"/
cp "$weather" "$work/weather.epw"
weather=$work/weather.epw

# refused DESCRIPTION EXPECTED-TEXT [ENV=VALUE ...] -- ARGUMENTS...: runsim
# exits 1 within a minute with the text on standard error.
refused() {
    local description=$1 expected=$2
    shift 2
    local environment=()
    while [ "$1" != "--" ]; do
        environment+=("$1")
        shift
    done
    shift
    env "${environment[@]}" timeout 60 "$runsim" "$@" >"$work/out" 2>"$work/err"
    local status=$?
    if [ "$status" -ne 1 ]; then
        fail "$description: exit $status, not 1"
        head -c 600 "$work/err"
    elif ! grep -qF -- "$expected" "$work/err"; then
        fail "$description: no \"$expected\" in: $(head -c 600 "$work/err")"
    fi
}

long=$work/$(printf 'n%.0s' $(seq 5000)).inp
mkfifo "$work/pipe.inp"
ln -s "$work/gone.inp" "$work/dangling.inp"
ln -s "$work/loop-b.inp" "$work/loop-a.inp"
ln -s "$work/loop-a.inp" "$work/loop-b.inp"
deep=$work/$(printf 'd%.0s' $(seq 150))
mkdir "$deep" && cp "$work/reference.inp" "$deep/"

refused "a 5,000-character name" "nnnnnnnnnn.inp\" ($((${#long})) characters) cannot be read" -- "$long" "$weather"
refused "the reason for it" "longer than the system takes" -- "$long" "$weather"
refused "an empty name" "the input file \"\" cannot be read: the name is empty" -- "" "$weather"
refused "a folder" "\"$work\" cannot be read: it is a folder" -- "$work" "$weather"
refused "a pipe" "pipe.inp\" cannot be read: it is not a regular file" -- "$work/pipe.inp" "$weather"
refused "a missing file" "none.inp\" cannot be read: there is no such file" -- "$work/none.inp" "$weather"
refused "a file as a folder" "x.inp\" cannot be read: a part of the path before" -- "$work/reference.inp/x.inp" "$weather"
refused "a dangling link" "dangling.inp\" cannot be read: there is no such file" -- "$work/dangling.inp" "$weather"
refused "a loop of links" "loop-a.inp\" cannot be read: the path goes round a loop" -- "$work/loop-a.inp" "$weather"
refused "a name with a newline" "a\\nb.inp\" cannot be read" -- "$work/a
b.inp" "$weather"
refused "a weather folder" "the weather file \"$work\" cannot be read: it is a folder" -- "$work/reference.inp" "$work"
refused "a folder longer than the processor takes" "$deep/user.lib is longer than the processor takes" \
    -- "$deep/reference.inp" "$weather"
refused "no thread count" "--threads \"0\": not a thread count" -- --threads 0 "$work/reference.inp" "$weather"
refused "a word as thread count" "--threads \"many\": not a thread count" -- --threads=many "$work/reference.inp" "$weather"
refused "a thread count from the environment" "TALVANE_THREADS=\"x\": not a thread count" TALVANE_THREADS=x \
    -- "$work/reference.inp" "$weather"
refused "an unknown option" "unknown option \"--fast\"" -- --fast "$work/reference.inp" "$weather"
refused "one file" "usage: runsim" -- "$work/reference.inp"
"$runsim" --help | grep -q "TALVANE_THREADS" || fail "--help does not tell the environment variable"

# An input with a syntax error: each error with its line and the listing.
awk 'NR == 12 { print "SPACE-X = ( 1 2 .." } { print }' "$work/reference.inp" >"$work/broken.inp"
"$runsim" "$work/broken.inp" "$weather" >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 1 ] || fail "the broken input exited $status"
grep -q "error(s) in the input" "$work/err" || fail "no error count: $(cat "$work/err")"
grep -q "^  line 12" "$work/err" || fail "the error's line is not printed: $(cat "$work/err")"
grep -qF "the processor's listing: $work/broken.BDL" "$work/err" || fail "no listing path: $(cat "$work/err")"

# A folder that takes no file (as another user where this test runs as root,
# who may write anywhere): named, with the write that failed.
readonly_dir=$work/readonly
mkdir "$readonly_dir" && cp "$work/reference.inp" "$readonly_dir/"
chmod 555 "$readonly_dir"
chmod 755 "$work"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    if command -v setpriv >/dev/null; then
        as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    else
        echo "skipped: the read-only folder (root without setpriv)"
        readonly_dir=
    fi
fi
if [ -n "$readonly_dir" ]; then
    "${as_user[@]}" "$runsim" "$readonly_dir/reference.inp" "$weather" >"$work/out" 2>"$work/err"
    status=$?
    [ "$status" -eq 1 ] || fail "the read-only folder exited $status"
    grep -qF "the input's folder \"$readonly_dir\" cannot be written" "$work/err" ||
        fail "the read-only folder is not named: $(cat "$work/err")"
    grep -q "creating a file in it failed: Permission denied" "$work/err" ||
        fail "the failed write is not said: $(cat "$work/err")"
fi

# Ctrl-C: early and after the last progress line (while the files are
# written and the figures read): exit 2 and no figures, whenever the signal
# found the command still running.
# True when the process has a handler for SIGINT (bit 2 of its caught mask).
catches_sigint() {
    local mask
    mask=$(awk '/^SigCgt:/ { print $2 }' "/proc/$1/status" 2>/dev/null)
    [ -n "$mask" ] && (((0x$mask & 2) != 0))
}

interrupt_when() {
    local description=$1 pattern=$2
    "$runsim" "$work/reference.inp" "$weather" >"$work/out" 2>"$work/err" &
    local pid=$! tries=0
    # Signalled only once it is runsim (not the shell about to start it).
    while [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" != "$(readlink -f "$runsim")" ] && [ $tries -lt 500 ]; do
        sleep 0.01
        tries=$((tries + 1))
    done
    # And only once it catches SIGINT: a job started with & ignores the signal
    # until runsim sets its handler, which a slow start (a sanitized build on a
    # busy machine) can put after the signal.
    tries=0
    while ! catches_sigint "$pid" && kill -0 "$pid" 2>/dev/null && [ $tries -lt 1000 ]; do
        sleep 0.01
        tries=$((tries + 1))
    done
    sleep 0.05
    tries=0
    while [ -n "$pattern" ] && ! grep -q -- "$pattern" "$work/err" && kill -0 "$pid" 2>/dev/null; do
        sleep 0.01
        tries=$((tries + 1))
    done
    # Frozen first, so that what it had done by the signal can be seen: a
    # command that had exited (a zombie) or already written its report had
    # completed before the Ctrl-C.
    kill -STOP "$pid" 2>/dev/null
    local state=
    for tries in $(seq 100); do
        state=$(awk '{ print $3 }' "/proc/$pid/stat" 2>/dev/null)
        case $state in T | Z | "") break ;; esac
        sleep 0.01
    done
    if [ "$state" = "T" ] && [ ! -s "$work/out" ]; then
        kill -INT "$pid"
        kill -CONT "$pid"
        wait "$pid"
        local status=$?
        [ "$status" -eq 2 ] || fail "Ctrl-C $description: exit $status, not 2"
        grep -q "annual electricity" "$work/out" && fail "Ctrl-C $description: the figures were printed"
        grep -q "stopped" "$work/err" || fail "Ctrl-C $description: no word of the stop"
    else
        kill -CONT "$pid" 2>/dev/null
        wait "$pid"
        echo "note: the run ended before the Ctrl-C $description"
    fi
}
interrupt_when "at the start" ""
interrupt_when "after the last progress line" "utility costs"

# The thread count changes no result file.
"$runsim" --threads 1 "$work/reference.inp" "$weather" >/dev/null 2>"$work/err" || fail "one thread: $(cat "$work/err")"
mkdir "$work/one"
# The engine's result files (the processor's own files carry the time).
for f in "$work"/reference.{lrp,lin,bin,srp,sin,erp,NHK}; do
    [ -e "$f" ] && cp "$f" "$work/one/"
done
TALVANE_THREADS=3 "$runsim" "$work/reference.inp" "$weather" >/dev/null 2>"$work/err" ||
    fail "three threads: $(cat "$work/err")"
compared=0
for f in "$work"/one/*; do
    cmp -s "$f" "$work/$(basename "$f")" || fail "$(basename "$f") differs between one and three threads"
    compared=$((compared + 1))
done
[ "$compared" -ge 3 ] || fail "only $compared result files to compare"

if [ "$failures" -ne 0 ]; then
    echo "runsim command line: $failures failure(s)"
    exit 1
fi
echo "runsim command line: all passed"
