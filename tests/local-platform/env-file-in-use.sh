#!/usr/bin/env bash
# A second local platform started with the env file of one that runs is refused (exit 1, the reason
# on stderr) and leaves the first one's file as it was.
set -u
platform=$1 data=$2 work=$3
rm -rf "$work" && mkdir -p "$work"
"$platform" --data "$data" --env-file "$work/env" >/dev/null 2>"$work/first.log" &
first=$!
trap 'kill "$first" 2>/dev/null; wait "$first" 2>/dev/null' EXIT
for _ in $(seq 400); do
  [ -s "$work/env" ] && break
  kill -0 "$first" 2>/dev/null || { cat "$work/first.log"; exit 1; }
  sleep 0.05
done
[ -s "$work/env" ] || { echo "the first platform wrote no env file" >&2; exit 1; }
before=$(cat "$work/env")
timeout 30 "$platform" --data "$data" --env-file "$work/env" >/dev/null 2>"$work/second.log"
code=$?
cat "$work/second.log"
[ "$code" -eq 1 ] || { echo "the second platform exited with $code, not 1" >&2; exit 1; }
grep -q "another local platform is running with the env file $work/env" "$work/second.log" || exit 1
[ "$(cat "$work/env")" = "$before" ] || { echo "the first platform's env file was replaced" >&2; exit 1; }
