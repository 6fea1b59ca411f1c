#!/usr/bin/env bash
# The program showing a goods list of N generated goods (20,000 by default), the whole list in one
# reply of the local platform (`local-platform --goods-sample N`). Three runs, each a fresh program
# signed in on a fresh home: from the command that opens the list (商品管理) to the printed screen
# counting the list's rows, the wall time, the program's CPU time (every thread) and its peak
# resident size above what it held before the command, and what it still holds above that once it
# went back to the overview and rested. Then the same reply, fetched from the
# platform as the goods list asks it, taken by goods_bench as the program takes it and parsed alone,
# and each run's CPU time against the parse's (every thread's, the mean of goods_bench's three
# repetitions) and its peak against the reply's bytes. Each run line gives the load average as it
# started; goods_bench prints the load and a bare thread round trip beside its figures.
#
#   bench/goods/program-goods-list.sh BUILD_DIR [N]
#
# BUILD_DIR is a Release tree with the three programs built:
#   cmake --build build/bench --target merchant-client local-platform goods_bench
# The wall time holds the program's rest before it prints the changed screen (0.4 s of stillness;
# the screen at rest when the command came is not awaited again, docs/program.md), and the
# platform's making of the reply
# (`platform_s`, timed on the fetch). Not run by CI.
set -euo pipefail
build=$1 count=${2:-20000}
client=$build/src/program/merchant-client
platform=$build/local-platform/local-platform
bench=$build/bench/goods/goods_bench

work=$(mktemp -d "${TMPDIR:-/tmp}/goods-list.XXXXXX")
platform_pid= client_pid=
finish() {
  exec 3>&- 2>/dev/null || true
  for pid in $client_pid $platform_pid; do kill -TERM "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT

"$platform" --goods-sample "$count" --env-file "$work/env" >/dev/null 2>"$work/platform.log" &
platform_pid=$!
for _ in $(seq 1 600); do [ -s "$work/env" ] && break; sleep 0.05; done
[ -s "$work/env" ] || { echo "the local platform did not start:" >&2; cat "$work/platform.log" >&2; exit 1; }
# shellcheck disable=SC1091
. "$work/env"

# The reply page 1 of the goods on sale gets, as the goods list asks it (shop 11, 林记茶铺).
token=$(curl -sf "$MZ_GATEWAY_URL/gw/oauth/token/1.0.0/get" -d grant_type=password -d "client_id=$MZ_CLIENT_ID" \
  -d "client_secret=$MZ_CLIENT_SECRET" -d username=13800000000 -d password=shop1234 | jq -r .access_token)
platform_s=$(curl -sf -o "$work/reply.json" -w '%{time_total}' \
  "$MZ_GATEWAY_URL/gw/oauthentry/mzv.items.onsale/1.0.0/get?access_token=$token&mzv_id=11&page_no=1&page_size=20")
items=$(jq '.response.items | length' "$work/reply.json")
echo "reply: $(stat -c %s "$work/reply.json") bytes, $items goods, made and sent by the platform in ${platform_s} s"

now() { date +%s.%N; }
kb() { awk -v key="$1:" '$1 == key { print $2 }' "/proc/$client_pid/status"; }
cpu() { awk -v hz="$(getconf CLK_TCK)" '{ print ($14 + $15) / hz }' "/proc/$client_pid/stat"; }
# Waits until the program's output matches the extended regular expression.
shows() {
  for _ in $(seq 1 1200); do
    grep -Eq -- "$1" "$work/out" && return 0
    kill -0 "$client_pid" 2>/dev/null || break
    sleep 0.05
  done
  echo "the program never showed /$1/; its last lines:" >&2
  tail -30 "$work/out" >&2
  exit 1
}

for run in 1 2 3; do
  rm -f "$work/in" "$work/out"
  mkfifo "$work/in"
  MZ_HOME="$work/home$run" "$client" --log "$work/client$run.log" <"$work/in" >"$work/out" 2>&1 &
  client_pid=$!
  exec 3>"$work/in"
  printf '%s\n' 'wait until 注册' 'tap 登录' 'type 手机号 13800000000' 'type 密码 shop1234' 'tap 登录' \
    'wait until 林记茶铺' 'tap 林记茶铺' 'wait until "(button 关闭)"' 'tap "(button 关闭)"' 'wait until "店铺 *]"' \
    'more' >&3
  shows '商品管理'
  sleep 2  # at rest on the overview
  rss=$(kb VmRSS)
  load=$(cut -d' ' -f1 /proc/loadavg)
  echo 5 >"/proc/$client_pid/clear_refs"
  cpu0=$(cpu)
  t0=$(now)
  printf '%s\n' 'tap 商品管理' >&3
  # The list's rows counted on the printed screen: all of them but the few in view.
  shows "\\(([0-9]{${#count}}|[0-9]{$((${#count} + 1))}) more rows out of view\\)"
  t1=$(now)
  cpu1=$(cpu)
  hwm=$(kb VmHWM)
  # Back on the overview, the list gone: what the program holds once it has rested. It looks at
  # its heap at most once a second, and a look it owes waits up to 5 s for a timer due anyway.
  : >"$work/out"
  printf '%s\n' 'back' >&3
  shows '商品管理'
  sleep 7
  held=$(kb VmRSS)
  printf '%s\n' 'quit' >&3
  exec 3>&-
  wait "$client_pid" || true
  client_pid=
  awk -v run="$run" -v t0="$t0" -v t1="$t1" -v c0="$cpu0" -v c1="$cpu1" -v rss="$rss" -v hwm="$hwm" -v load="$load" -v held="$held" 'BEGIN {
    printf "run %d (load %s): command to the shown list %.2f s wall, %.2f s CPU; resident %.1f MB before, peak %.1f MB (%.1f MB above); %.1f MB above once the list went\n",
      run, load, t1 - t0, c1 - c0, rss / 1024, hwm / 1024, (hwm - rss) / 1024, (held - rss) / 1024 }' | tee -a "$work/runs"
done

# The same reply taken as the program takes it, and parsed alone, three repetitions.
MZ_GOODS_REPLY="$work/reply.json" "$bench" --benchmark_filter='GoodsListReply/file' --benchmark_repetitions=3 \
  --benchmark_counters_tabular=true --benchmark_out="$work/bench.json" --benchmark_out_format=json 2>/dev/null
read -r parse_ms parse_cpu_ms < <(jq -r '[.benchmarks[] | select(.run_type == "iteration")]
  | "\(map(.parse_ms) | add / length) \(map(.parse_cpu_ms) | add / length)"' "$work/bench.json")
awk -v wall="$parse_ms" -v cpu="$parse_cpu_ms" 'BEGIN { printf "the parse alone: %.1f ms wall, %.1f ms CPU\n", wall, cpu }'
# Each run against it: its CPU, and its peak above the start against the reply's bytes.
awk -v wall="$parse_ms" -v cpu="$parse_cpu_ms" -v reply="$(stat -c %s "$work/reply.json")" '{
  for (i = 1; i <= NF; ++i) {
    if ($i == "CPU;") used = $(i - 2)
    if ($i == "above);") above = substr($(i - 2), 2)
  }
  printf "run %d: CPU %.2f times the parse'"'"'s CPU (%.2f times its wall time); peak above the start %.2f times the reply\n",
    NR, used * 1000 / cpu, used * 1000 / wall, above * 1048576 / reply
}' "$work/runs"
