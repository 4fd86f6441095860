#!/bin/sh
# The leaderboard service through a database outage: SERVICES services (default 3) over
# one PostgreSQL of our own (initdb in a temporary folder), each under wrk sending adds
# as fast as it is answered; after 5 s the database is stopped (fast shutdown) for
# STOP_SECONDS (default 30), then started again on the same port, and the load runs
# 10 s more. Reported per service: the lines and bytes it logged from the stop to 10 s
# after the restart, the connections it tried to open to the database meanwhile
# (counted with strace), and the adds' replies by status.
# Everything started here is stopped by its pid.
# Usage: bench/leaderboard_outage.sh BUILD_DIR [SERVICES] [STOP_SECONDS]
set -eu

build=${1:-build}
services=${2:-3}
stop_secs=${3:-30}
bin="$build/quickhands-leaderboard"
[ -x "$bin" ] || bin="$build/services/leaderboard/quickhands-leaderboard"
here=$(cd "$(dirname "$0")" && pwd)
for tool in wrk strace curl; do
  command -v "$tool" >/dev/null 2>&1 || { echo "leaderboard_outage: $tool not found" >&2; exit 1; }
done
[ -x "$bin" ] || { echo "leaderboard_outage: no quickhands-leaderboard in $build" >&2; exit 1; }
tmp=$(mktemp -d "${TMPDIR:-/tmp}/qh-lb-outage.XXXXXX")
chmod 755 "$tmp"
pids=""
pg_pid=""
cleanup() {
  for p in $pids; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  if [ -n "$pg_pid" ]; then kill -INT "$pg_pid" 2>/dev/null || true; wait "$pg_pid" 2>/dev/null || true; fi
  rm -rf "$tmp"
}
trap cleanup EXIT INT TERM

priv="OutagePrivateCode_$(date +%s)_0123456789abcdefghi"
pub="0123456789abcdef01234567"
export QUICKHANDS_LB_PRIVATE_CODE="$priv" QUICKHANDS_LB_PUBLIC_CODE="$pub"

. "$here/leaderboard/pg.sh"
pg_init || { echo "leaderboard_outage: PostgreSQL not installed" >&2; exit 1; }
pg_launch
store="postgres://qh@127.0.0.1:$pg_port/postgres"

# Neither the board's size nor adds per address are limited here (the adds all come
# from loopback), as with the services before those limits, which have no such option.
no_limit=""
if "$bin" --help | grep -q -- '--add-rate'; then no_limit="--add-rate 0"; fi

ports=""
svc_pids=""
n=1
while [ $n -le "$services" ]; do
  : >"$tmp/out.$n"
  # shellcheck disable=SC2086
  "$bin" --port 0 --data-dir "$tmp/svc$n" --store "$store" --capacity 0 $no_limit >"$tmp/out.$n" 2>"$tmp/log.$n" &
  p=$!
  pids="$pids $p"
  svc_pids="$svc_pids $p"
  i=0
  until grep -q '^listening on ' "$tmp/out.$n"; do
    i=$((i + 1))
    [ $i -lt 400 ] || { echo "leaderboard_outage: service $n did not start" >&2; cat "$tmp/log.$n" >&2; exit 1; }
    sleep 0.05
  done
  ports="$ports $(sed -n 's/^listening on .*:\([0-9]*\)$/\1/p' "$tmp/out.$n")"
  n=$((n + 1))
done

run_secs=$((5 + stop_secs + 10))
wrk_pids=""
n=1
for port in $ports; do
  wrk -t1 -c8 -d"${run_secs}s" -s "$here/leaderboard/add.lua" "http://127.0.0.1:$port/" -- "$priv" "s$n" \
    >"$tmp/wrk.$n" 2>&1 &
  wrk_pids="$wrk_pids $!"
  n=$((n + 1))
done
pids="$pids $wrk_pids"
sleep 5

n=1
strace_pids=""
for p in $svc_pids; do
  wc -c <"$tmp/log.$n" >"$tmp/mark.$n"
  wc -l <"$tmp/log.$n" >"$tmp/markl.$n"
  strace -f -qq -e trace=connect -o "$tmp/strace.$n" -p "$p" 2>/dev/null &
  strace_pids="$strace_pids $!"
  n=$((n + 1))
done
pids="$pids $strace_pids"
sleep 0.5  # strace attached
pg_halt
sleep "$stop_secs"
pg_launch "$pg_port"
sleep 10
for p in $strace_pids; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
for p in $wrk_pids; do wait "$p" 2>/dev/null || true; done

echo "leaderboard_outage: $services service(s), PostgreSQL stopped for ${stop_secs} s under adds"
n=1
for p in $svc_pids; do
  bytes=$(($(wc -c <"$tmp/log.$n") - $(cat "$tmp/mark.$n")))
  lines=$(($(wc -l <"$tmp/log.$n") - $(cat "$tmp/markl.$n")))
  tries=$(grep -c "htons($pg_port)" "$tmp/strace.$n" || true)
  printf '  service %d: %d log lines (%d bytes), %d connection attempts to the database; %s\n' \
    "$n" "$lines" "$bytes" "$tries" "$(grep '^replies' "$tmp/wrk.$n" || echo 'no wrk summary')"
  n=$((n + 1))
done
echo "  first log lines of service 1 during the outage:"
tail -c +"$(($(cat "$tmp/mark.1") + 1))" "$tmp/log.1" | head -5 | sed 's/^/    /'
