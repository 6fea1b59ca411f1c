#!/usr/bin/env bash
# The README's short session, run as the README says, with `scripts/run --script FILE`, twice in a
# row on one user's machine (one HOME): a second run is like the first. Its "> " lines are the
# commands; every other line of the session, but for "..." where it is shortened, must be what the
# program printed, in that order, each time. The terminal shows the screens and no log lines below
# a warning (those go to the log), and no screen warns of a view no command reaches.
# Usage: readme-session.sh MERCHANT_CLIENT LOCAL_PLATFORM README
set -euo pipefail
client=$1 platform=$2 readme=$3
root=$(cd "$(dirname "$0")/../.." && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/readme.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The session is the first fenced block after the line that introduces it.
awk '/^A short session/ { found = 1; next }
     found && /^```/ { if (inside) exit; inside = 1; next }
     inside { print }' "$readme" >"$work/session"
[ -s "$work/session" ] || { echo "readme: no session block in $readme" >&2; exit 1; }
sed -n 's/^> //p' "$work/session" >"$work/commands.txt"
grep -v '^> ' "$work/session" | grep -vx '\.\.\.' | grep -v '^ *\.\.\.$' >"$work/shown" || true
[ -s "$work/commands.txt" ] && [ -s "$work/shown" ] || { echo "readme: the session has no commands or no screens" >&2; exit 1; }

# A user of their own: whatever home folder the program keeps by default lies under this HOME and
# stays from one run to the next.
mkdir -p "$work/user"
export HOME=$work/user
unset MZ_HOME MZ_GATEWAY_URL XDG_DATA_HOME

for run in 1 2; do
  status=0
  MZ_CLIENT=$client MZ_LOCAL_PLATFORM=$platform timeout 240 "$root/scripts/run" --script "$work/commands.txt" \
    --log "$work/log-$run" >"$work/output" 2>"$work/terminal" || status=$?
  if [ "$status" -ne 0 ]; then
    echo "readme: run $run of the session exited with $status:" >&2
    cat "$work/output" "$work/terminal" >&2
    exit 1
  fi
  # Each shown line must follow the one before it in the output.
  at=0
  while IFS= read -r line; do
    found=$(tail -n +"$((at + 1))" "$work/output" | grep -nxF -- "$line" | head -n 1 | cut -d: -f1 || true)
    if [ -z "$found" ]; then
      echo "readme: in run $run the session shows a line the program did not print (after output line $at):" >&2
      echo "  $line" >&2
      echo "readme: the program printed:" >&2
      cat "$work/output" >&2
      exit 1
    fi
    at=$((at + found))
  done <"$work/shown"
  if grep -qE '^warning: (unreachable|unmarked):' "$work/output"; then
    echo "readme: run $run printed views no command can reach, or chosen states without their marks:" >&2
    grep -E '^warning: (unreachable|unmarked):' "$work/output" | sort -u >&2
    exit 1
  fi
  if grep -qE '^\[(debug|info)\]' "$work/terminal"; then
    echo "readme: run $run showed log lines below a warning on the terminal:" >&2
    grep -E '^\[(debug|info)\]' "$work/terminal" | head -n 5 >&2
    exit 1
  fi
  grep -qF '[info] applicationDidBecomeActive' "$work/log-$run" || { echo "readme: run $run wrote no log to its file" >&2; exit 1; }
done
echo "readme: the README's session ran as shown, twice in a row"
