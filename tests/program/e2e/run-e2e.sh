#!/usr/bin/env bash
# One end-to-end run: a fresh local platform (env file and journal in a temporary folder), then the
# program on a script with a fresh MZ_HOME. Each "# journal: TEXT" line of the script is text the
# platform's journal must hold afterwards. A "# restart" line ends one run of the program and starts
# the next on the same MZ_HOME (a start on the session the previous run kept); every run must exit 0.
# The platform is always stopped. A "# road: TEXT" line names the element the script enters its
# screens by; a failed run that never showed it says the script broke before its road (a failure
# like any other: a skip would hide a script broken on its way in). Any warning the program prints
# with a screen fails the script, as it fails the walk: a view in sight that takes a touch but got no
# number ("warning: unreachable: ..."), a chosen state printed without its mark ("warning: unmarked:
# ..."), and every disagreement the check finds between the print and the picture (words drawn
# over each other, hidden, unprinted, lost...).
# Usage: run-e2e.sh MERCHANT_CLIENT LOCAL_PLATFORM DATA_DIR SCRIPT
set -euo pipefail
client=$1 platform=$2 data=$3 script=$4

work=$(mktemp -d "${TMPDIR:-/tmp}/e2e.XXXXXX")
platform_pid=
finish() {
  if [ -n "$platform_pid" ]; then
    kill -TERM "$platform_pid" 2>/dev/null || true
    wait "$platform_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap finish EXIT

"$platform" --data "$data" --env-file "$work/env" --journal "$work/journal" >"$work/out" 2>"$work/log" &
platform_pid=$!
# The env file appears, whole, once every server listens; give it at most 20 s.
for _ in $(seq 1 400); do
  [ -s "$work/env" ] && break
  if ! kill -0 "$platform_pid" 2>/dev/null; then
    echo "e2e: the local platform did not start:" >&2
    cat "$work/log" >&2
    exit 1
  fi
  sleep 0.05
done
[ -s "$work/env" ] || { echo "e2e: the local platform wrote no settings in 20 s" >&2; exit 1; }
# shellcheck disable=SC1091
. "$work/env"

awk -v prefix="$work/run-" 'BEGIN { n = 1 } /^# restart$/ { n++; next } { print > (prefix n ".txt") }' "$script"
run=1
while [ -f "$work/run-$run.txt" ]; do
  status=0
  MZ_CHECK=1 MZ_HOME="$work/home" timeout 240 "$client" --script "$work/run-$run.txt" >"$work/screens-$run" || status=$?
  cat "$work/screens-$run"
  if [ "$status" -ne 0 ]; then
    road=$(sed -n 's/^# road: //p' "$script" | head -n 1)
    if [ -n "$road" ] && ! grep -qF -- "$road" "$work/screens-$run"; then
      echo "e2e: no screen showed \"$road\": the script broke before its road" >&2
    fi
    echo "e2e: merchant-client (run $run) exited with $status; the platform's log:" >&2
    tail -n 40 "$work/log" >&2
    exit 1
  fi
  # Every control in sight must be reachable by a command, and what is printed is what is drawn:
  # the program names each control it could not reach, and the check each disagreement between
  # the print and the picture. One rule with the walk: any warning fails.
  if grep -q '^warning: ' "$work/screens-$run"; then
    echo "e2e: run $run printed what a person could not reach or does not see as printed:" >&2
    grep '^warning: ' "$work/screens-$run" | sort -u >&2
    exit 1
  fi
  run=$((run + 1))
done

[ -n "${E2E_DUMP:-}" ] && cut -c1-220 "$work/journal" >&2 && tail -n 30 "$work/log" >&2
missing=0
while IFS= read -r wanted; do
  if ! grep -qF -- "$wanted" "$work/journal"; then
    echo "e2e: the journal lacks: $wanted" >&2
    missing=1
  fi
done < <(sed -n 's/^# journal: //p' "$script")
if [ "$missing" -ne 0 ]; then
  echo "e2e: the journal was:" >&2
  cut -c1-200 "$work/journal" >&2
  exit 1
fi
echo "e2e: $(basename "$script") passed"
