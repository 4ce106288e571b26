#!/bin/bash
# runsim on the reference office: a year with the Boston weather completes,
# printing the listing and the figures; with a heat source the plant does not
# run yet the run fails with the listing's reason.
# Arguments: the runsim program, the reference data folder, the weather file.
set -u
runsim=$1 data=$2 weather=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*"; exit 1; }

cp "$data"/* "$work"/
# A copy of the weather: the engine keeps its hourly form beside it.
cp "$weather" "$work/weather.epw"
weather=$work/weather.epw
"$runsim" "$work/reference.inp" "$weather" >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 0 ] || { cat "$work/err"; fail "completed run exited $status"; }
grep -q "listing  *$work/reference.SIM" "$work/out" || fail "no listing path"
grep -q "annual electricity  *[0-9]" "$work/out" || fail "no annual electricity"
grep -q "SITE ENERGY INTENSITY [0-9.]* KWH/M2" "$work/out" || fail "no site energy intensity"
grep -q "systems Jan" "$work/err" || fail "no systems progress"
cat "$work/out"

# A heat source the plant does not run yet: the run fails naming it.
perl -0pi -e 's/   HEAT-SOURCE  = HOT-WATER\n/   HEAT-SOURCE  = STEAM\n/' "$work/reference.inp"
grep -q "HEAT-SOURCE  = STEAM" "$work/reference.inp" || fail "the fixture edit did not apply"
"$runsim" "$work/reference.inp" "$weather" >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 1 ] || fail "steam run exited $status"
grep -q "the run failed" "$work/err" || fail "no failure reason"
grep -q "the steam that SYSTEM Floor 2 VAV asks for" "$work/err" || { cat "$work/err"; fail "the reason does not name the system"; }
[ ! -e "$work/reference.srp" ] || fail "a failed run left results"

# Wrong use: a missing input.
"$runsim" "$work/none.inp" "$weather" >/dev/null 2>&1
[ $? -eq 1 ] || fail "missing input not refused"
echo "runsim: all passed"
