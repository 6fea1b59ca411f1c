#!/usr/bin/env bash
# The README's short session, run as a script: its "> " lines are the commands, run by run-e2e.sh
# against a fresh local platform; every other line of the session, but for "..." where it is
# shortened, must be what the program printed, in that order.
# Usage: readme-session.sh MERCHANT_CLIENT LOCAL_PLATFORM DATA_DIR README
set -euo pipefail
client=$1 platform=$2 data=$3 readme=$4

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

"$(dirname "$0")/e2e/run-e2e.sh" "$client" "$platform" "$data" "$work/commands.txt" >"$work/output"

# Each shown line must follow the one before it in the output.
at=0
while IFS= read -r line; do
  found=$(tail -n +"$((at + 1))" "$work/output" | grep -nxF -- "$line" | head -n 1 | cut -d: -f1 || true)
  if [ -z "$found" ]; then
    echo "readme: the session shows a line the program did not print (after output line $at):" >&2
    echo "  $line" >&2
    echo "readme: the program printed:" >&2
    cat "$work/output" >&2
    exit 1
  fi
  at=$((at + found))
done <"$work/shown"
echo "readme: the README's session ran as shown"
