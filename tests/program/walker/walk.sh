#!/usr/bin/env bash
# The walk: each session runs merchant-walker against a fresh local platform with a fresh MZ_HOME
# and the witness on (MZ_CHECK=1), WALK_JOBS sessions at once; then their reports are judged
# together. Fails on any warning, a log error, a road that broke, a session that crashed or ran
# out of time, a screen class reached.txt holds that no session reached, and a screen class the code
# defines that was neither reached nor given a reason in unreached.txt.
# Usage: walk.sh MERCHANT_WALKER LOCAL_PLATFORM DATA_DIR SOURCE_DIR
# A session is "0" (the guide, signed out), "TAB/PART/PARTS": the tab (from 1), walked from this
# part's share of its first screen's elements, or "@NAME/PART/PARTS": the road NAME of roads.txt
# taken, and the walk from the screen it ends at (this part's share of its elements).
# WALK_SESSIONS, WALK_ACTIONS and WALK_SECONDS (each session's bounds) and WALK_JOBS (how many run
# at once: one and a half to a core) change the walk; WALK_KEEP=DIR keeps every session's report and log there.
set -uo pipefail
walker=$1 platform=$2 data=$3 source=$4
lists=$(dirname "$0")
sessions=${WALK_SESSIONS:-$(awk '/^@/ { n = $4 ? $4 : 1; for (p = 0; p < n; p++) print $1 "/" p "/" n }' "$lists/roads.txt") 1/0/4 1/1/4 1/2/4 1/3/4 2/0/3 2/1/3 2/2/3 3/0/3 3/1/3 3/2/3 4/0/5 4/1/5 4/2/5 4/3/5 4/4/5 0}
actions=${WALK_ACTIONS:-300}
seconds=${WALK_SECONDS:-600}

work=$(mktemp -d "${TMPDIR:-/tmp}/walk.XXXXXX")
trap 'rm -rf "$work"' EXIT

session() {
  local n=$1 dir=$work/session-${1//\//-} platform_pid status=0 tab part=0 parts=1 which
  IFS=/ read -r tab part parts <<<"$n"
  parts=${parts:-1} part=${part:-0}
  which=(--session "$tab" --part "$part" --parts "$parts")
  [ "${n#@}" != "$n" ] && which=(--road "${tab#@}" --part "$part" --parts "$parts")
  mkdir -p "$dir"
  "$platform" --data "$data" --env-file "$dir/env" >"$dir/platform-out" 2>"$dir/platform-log" &
  platform_pid=$!
  for _ in $(seq 1 400); do
    [ -s "$dir/env" ] && break
    kill -0 "$platform_pid" 2>/dev/null || break
    sleep 0.05
  done
  if [ -s "$dir/env" ]; then
    # shellcheck disable=SC1091
    (. "$dir/env" && MZ_CHECK=1 MZ_HOME="$dir/home" timeout $((seconds + 120)) \
       "$walker" "${which[@]}" --roads "$lists/roads.txt" --actions "$actions" --seconds "$seconds" >"$dir/report" 2>"$dir/stderr") || status=$?
  else
    echo "the local platform did not start" >"$dir/stderr"
    status=125
  fi
  echo "$status" >"$dir/status"
  kill -TERM "$platform_pid" 2>/dev/null
  wait "$platform_pid" 2>/dev/null
}

# At most WALK_JOBS sessions at once. A session rests between its actions as a person reads, using
# about 0.6 of a core, so one and a half to a core keep the cores busy; more would share them and
# slow each towards its bound.
jobs_at_once=${WALK_JOBS:-$(($(nproc) * 3 / 2))}
for n in $sessions; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs_at_once" ]; do wait -n; done
  session "$n" &
done
wait

failed=0
for n in $sessions; do
  dir=$work/session-${n//\//-}
  echo "== session $n: $(grep -m1 '^end: ' "$dir/report" || echo 'no end')"
  status=$(cat "$dir/status")
  if [ "$status" -ne 0 ]; then
    echo "crash: session $n exited with status $status; its last actions, then what it wrote on dying:"
    tail -n 8 "$dir/report"
    # A sanitizer's finding starts with its ERROR line; the first frames say where.
    grep -m1 -A30 'ERROR: \|runtime error' "$dir/stderr" || tail -n 40 "$dir/stderr"
    failed=1
  fi
  grep -h 'unknown method' "$dir/platform-log" | sort -u | sed 's/^/platform: /'
  if [ -n "${WALK_KEEP:-}" ]; then
    mkdir -p "$WALK_KEEP" && cp "$dir/report" "$WALK_KEEP/${dir##*/}.report" && cp "$dir/stderr" "$WALK_KEEP/${dir##*/}.stderr" &&
      cp "$dir/home/merchant-client.log" "$WALK_KEEP/${dir##*/}.log" 2>/dev/null
  fi
done
reports=$(for n in $sessions; do echo "$work/session-${n//\//-}/report"; done)

echo "== screens reached (class | title)"
# shellcheck disable=SC2086
sed -n 's/^reached: //p' $reports | sort -t'|' -k1,1 -u
# shellcheck disable=SC2086
sed -n 's/^reached: \([^ |]*\).*/\1/p' $reports | sort -u >"$work/reached"

echo "== refused commands: $(cat $reports | grep -c '^refused: ')"

# shellcheck disable=SC2086
grep -h '^warning: ' $reports | sort -u >"$work/warnings"
if [ -s "$work/warnings" ]; then
  echo "walk: warnings:"
  cat "$work/warnings"
  failed=1
fi
# shellcheck disable=SC2086
if grep -h '^broken road: ' $reports | grep .; then
  echo "walk: a road of roads.txt no longer leads where it did (above)"
  failed=1
fi
# shellcheck disable=SC2086
if grep -h '^log error: ' $reports | sort -u | grep .; then
  echo "walk: the log has errors (above)"
  failed=1
fi

# The screen classes the code defines: every class under src/ that comes from a view controller,
# the containers (navigation and tab bar controllers) aside.
grep -rhoE --include='*.h' 'class [A-Za-z0-9_]+( final)? *: *[^{]*' "$source/src" |
  sed -E 's/class ([A-Za-z0-9_]+)( final)? *: */\1 /; s/(public|private|protected) //g; s/platform:://g; s/<[^>]*>//g; s/,/ /g' |
  awk '{ for (i = 2; i <= NF; i++) base[$1] = base[$1] " " $i }
       function from(c, root,   k, n, b, i, r) {
         if (c == root) return 1
         k = c SUBSEP root; if (k in memo) return memo[k]
         memo[k] = 0; r = 0; n = split(base[c], b, " ")
         for (i = 1; i <= n && !r; i++) r = from(b[i], root)
         return memo[k] = r }
       END { for (c in base) if (from(c, "ViewController") && !from(c, "NavigationController") && !from(c, "TabBarController")) print c }' |
  sort -u >"$work/defined"

lost=$(comm -23 <(sed '/^#/d; /^$/d' "$lists/reached.txt" | sort -u) "$work/reached")
if [ -n "$lost" ]; then
  echo "walk: screen classes reached before and no longer:"
  echo "$lost"
  failed=1
fi
added=$(comm -13 <(sed '/^#/d; /^$/d' "$lists/reached.txt" | sort -u) "$work/reached")
[ -n "$added" ] && { echo "== reached now and not yet in reached.txt:"; echo "$added"; }

echo "== screen classes not reached"
unexplained=0
while IFS= read -r class; do
  reason=$(awk -v c="$class" '$1 == c { $1 = ""; sub(/^ /, ""); print; exit }' "$lists/unreached.txt")
  if [ -z "$reason" ]; then
    echo "$class: no reason given in unreached.txt"
    unexplained=1
  else
    echo "$class: $reason"
  fi
done < <(comm -23 "$work/defined" "$work/reached")
[ "$unexplained" -ne 0 ] && failed=1

echo "walk: $(wc -l <"$work/reached") of $(wc -l <"$work/defined") screen classes reached"
exit "$failed"
