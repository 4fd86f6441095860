#!/bin/sh
# The leaderboard service under load on loopback, with wrk, every service without a
# capacity, an add limit or a cap on one address's requests (wrk is one address), so
# adds and big boards can be measured, unless said otherwise; each aim is a ratio or a figure from this one run:
#  fetch  a 1,000-entry board against nginx serving the same bytes, at 32 and at
#         1,000 connections (nginx from a config of its own), with each one's CPU per fetch;
#  busy   a 10,000-entry board's fetch rate while 100 adds a second run, against
#         its rate without them;
#  views  a 10,000-entry board over 66 countries: this week's board and a country's
#         fetched against the whole board, and a name's place (/rank/) a second;
#  idle   a fetch's time on a fresh connection while 1,000 idle ones are open;
#  flood  four connections each sending 50 MB of header lines: the reply, and the
#         service's memory before and after;
#  adds   durable adds with 64 clients, then kill -9, a restart and a count; alone, and
#         beside the big fetch (another service with a 10,000-entry board on CPUs 0
#         and 1, fetched at 32 connections by wrk on the others);
#  pg     two services over one PostgreSQL of our own (initdb in a temporary folder):
#         adds and fetches a second, and how long until one serves the other's add;
#  pinned the same when the service and nginx are both held to the same two CPUs
#         (taskset) and wrk runs on the others;
#  big    the same, pinned, with a 10,000-entry board;
#  addflood  two clients behind a trusted proxy adding new names as fast as they can
#         for FLOOD_SECONDS, without limits and then on the hosted defaults: the
#         board's entries, the fetch's bytes, the service's memory, adds accepted;
#  fleetflood  the same flood through nginx to three services over one PostgreSQL, each
#         client named by nginx's X-Forwarded-For: entries, fetch bytes, each service's
#         memory, without limits and on the hosted defaults;
#  scale  1, 2 and 3 services over one PostgreSQL (fsync on) behind nginx, a board of
#         capacity 1,000: adds a second through nginx, each a new name that pushes the
#         lowest out, and the ratio to one service; then the higher-score rule, the
#         capacity and the order of reaching checked on every service.
# Everything started here is stopped by its pid.
# Usage: bench/leaderboard_http.sh BUILD_DIR
#   env: SECONDS_EACH (default 5), WRK_THREADS (4), FLOOD_SECONDS (40),
#        SCALE_CONNECTIONS (128),
#        ONLY (default "fetch busy views idle flood adds pg addflood pinned big scale fleetflood"),
#        ROUNDS (fetch, pinned, big, adds: interleaved runs, medians; default 1)
set -eu

build=${1:-build}
bin="$build/quickhands-leaderboard"
here=$(cd "$(dirname "$0")" && pwd)
wt=${WRK_THREADS:-4}
secs=${SECONDS_EACH:-5}
only=${ONLY:-fetch busy views idle flood adds pg addflood pinned big scale fleetflood}
rounds=${ROUNDS:-1}
flood_secs=${FLOOD_SECONDS:-40}

nginx_bin=$(command -v nginx || echo /usr/sbin/nginx)
for tool in wrk curl python3 "$nginx_bin"; do
  command -v "$tool" >/dev/null 2>&1 || { echo "leaderboard_http: $tool not found (scripts/setup installs it)" >&2; exit 1; }
done
[ -x "$bin" ] || { echo "leaderboard_http: $bin not built" >&2; exit 1; }
# 1,000 connections on each side of loopback need more descriptors than the usual 1,024.
ulimit -n "$(ulimit -Hn)" 2>/dev/null || true

tmp=$(mktemp -d "${TMPDIR:-/tmp}/qh-lb-bench.XXXXXX")
chmod 755 "$tmp"  # nginx workers and PostgreSQL run as other users
pids=""
nginx_pid=""
svc_pin=""    # taskset -c CPUS, for the next service or nginx started
wrk_pin=""
pg_pid=""
cleanup() {
  for p in $pids; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  if [ -n "$nginx_pid" ]; then kill -QUIT "$nginx_pid" 2>/dev/null || true; wait "$nginx_pid" 2>/dev/null || true; fi
  if [ -n "$pg_pid" ]; then kill -INT "$pg_pid" 2>/dev/null || true; wait "$pg_pid" 2>/dev/null || true; fi
  rm -rf "$tmp"
}
trap cleanup EXIT INT TERM
. "$here/leaderboard/pg.sh"

priv="BenchPrivateCode_$(date +%s)_0123456789abcdefghij"
pub="0123456789abcdef01234567"
export QUICKHANDS_LB_PRIVATE_CODE="$priv" QUICKHANDS_LB_PUBLIC_CODE="$pub"

wants() { case " $only " in *" $1 "*) return 0 ;; esac; return 1; }
rate() { sed -n 's/^Requests\/sec: *\([0-9.]*\).*/\1/p' "$1"; }
count_entries() { grep -o '"name":' "$1" | wc -l | tr -d ' '; }
rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }
free_port() { echo $((20000 + $(od -An -N2 -tu2 /dev/urandom | tr -d ' ') % 40000)); }
warn_errors() {
  if grep -qE 'Non-2xx|Socket errors' "$1"; then echo "  warning: $(grep -E 'Non-2xx|Socket errors' "$1" | tr -s ' ')"; fi
}

# Starts a service on a free port with its data in $1 and any further arguments;
# sets svc_pid and svc_port.
start_service() {
  dir=$1
  shift
  out="$tmp/svc.$$.$(od -An -N4 -tu4 /dev/urandom | tr -d ' ').out"
  : >"$out"
  $svc_pin "$bin" --port 0 --data-dir "$dir" --add-rate 0 --capacity 0 --max-in-flight 0 "$@" >"$out" 2>>"$tmp/svc.log" &
  svc_pid=$!
  pids="$pids $svc_pid"
  i=0
  while ! grep -q '^listening on ' "$out"; do
    i=$((i + 1))
    [ $i -lt 400 ] || { echo "leaderboard_http: service did not start" >&2; tail "$tmp/svc.log" >&2; exit 1; }
    sleep 0.05
  done
  svc_port=$(sed -n 's/^listening on .*:\([0-9]*\)$/\1/p' "$out")
}
stop_service() {
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
  pids=$(echo "$pids" | tr ' ' '\n' | grep -vx "$1" | tr '\n' ' ')
}

# Adds $2 players to the service at base address $1: one curl, one kept-alive connection.
fill() {
  i=1
  while [ "$i" -le "$2" ]; do
    if [ $((i % 3)) -eq 0 ]; then name="%E7%8E%A9%E5%AE%B6$i"; else name="Player$i"; fi
    printf 'url = "%s/%s/add/%s/%d/%d"\noutput = /dev/null\n' "$1" "$priv" "$name" $((i * 7919 % 5000)) $((i % 66))
    i=$((i + 1))
  done >"$tmp/fill.curl"
  curl -sf -K "$tmp/fill.curl"
}

# nginx on its own config: loopback only, no daemon, files in $tmp; serving $tmp/www, or
# what the server block $2 says (with $1 at the http level).
start_nginx() {
  mkdir -p "$tmp/nginx"
  tries=0
  while :; do
    nginx_port=$(free_port)
    cat >"$tmp/nginx.conf" <<CONF
daemon off;
worker_processes auto;
worker_rlimit_nofile 8192;
pid $tmp/nginx.pid;
error_log $tmp/nginx/error.log warn;
events { worker_connections 4096; }
http {
  access_log off;
  sendfile on;
  client_body_temp_path $tmp/nginx/body;
  proxy_temp_path $tmp/nginx/proxy;
  fastcgi_temp_path $tmp/nginx/fastcgi;
  uwsgi_temp_path $tmp/nginx/uwsgi;
  scgi_temp_path $tmp/nginx/scgi;
  default_type "application/json; charset=utf-8";
  ${1:-}
  server {
    listen 127.0.0.1:$nginx_port;
    ${2:-root $tmp/www;}
  }
}
CONF
    $svc_pin "$nginx_bin" -e "$tmp/nginx/error.log" -p "$tmp/nginx" -c "$tmp/nginx.conf" &
    nginx_pid=$!
    i=0
    while [ $i -lt 40 ] && ! curl -sf -o /dev/null "http://127.0.0.1:$nginx_port/lb/$pub/json"; do
      sleep 0.05
      i=$((i + 1))
    done
    curl -sf -o "$tmp/nginx-copy" "http://127.0.0.1:$nginx_port/lb/$pub/json" && return 0
    kill -QUIT "$nginx_pid" 2>/dev/null || true
    wait "$nginx_pid" 2>/dev/null || true
    nginx_pid=""
    tries=$((tries + 1))
    [ $tries -lt 5 ] || { echo "leaderboard_http: nginx did not start" >&2; cat "$tmp/nginx/error.log" >&2; exit 1; }
  done
}
stop_nginx() {
  kill -QUIT "$nginx_pid" 2>/dev/null || true
  wait "$nginx_pid" 2>/dev/null || true
  nginx_pid=""
}

ratio_line() {  # label value aim
  awk -v l="$1" -v r="$2" -v a="$3" 'BEGIN { printf "  %-40s %8.2f (aim: at least %s) %s\n", l, r, a, (r >= a ? "met" : "MISSED") }'
}

# Ticks of CPU (user + system) a process and its children have used so far.
cpu_ticks() {
  t=0
  for p in "$@" $(ps -o pid= --ppid "$1" 2>/dev/null); do
    t=$((t + $(awk '{ print $14 + $15 }' "/proc/$p/stat" 2>/dev/null || echo 0)))
  done
  echo "$t"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# A board of $1 entries fetched from the service and from nginx serving the same bytes, at
# 32 and 1,000 connections, ROUNDS interleaved runs each (medians): fetches a second and
# CPU per fetch of each server; the ratio against aim $2.
fetch_vs_nginx() {
  entries=$1
  aim=$2
  start_service "$tmp/fetch-$entries"
  base="http://127.0.0.1:$svc_port/lb"
  fill "$base" "$entries"
  mkdir -p "$tmp/www/lb/$pub"
  curl -sf -o "$tmp/www/lb/$pub/json" "$base/$pub/json"
  bytes=$(wc -c <"$tmp/www/lb/$pub/json" | tr -d ' ')
  start_nginx
  cmp -s "$tmp/nginx-copy" "$tmp/www/lb/$pub/json" || { echo "leaderboard_http: nginx serves other bytes" >&2; exit 1; }
  echo "fetch of a $entries-entry board ($bytes bytes), against nginx, wrk -t$wt -d${secs}s, $rounds round(s)${svc_pin:+, both on CPUs ${svc_pin##* }, wrk on ${wrk_pin##* }}:"
  for c in 32 1000; do
    : >"$tmp/rates"
    for r in $(seq "$rounds"); do
      for who in svc nginx; do
        if [ $who = svc ]; then url="$base/$pub/json" p=$svc_pid; else url="http://127.0.0.1:$nginx_port/lb/$pub/json" p=$nginx_pid; fi
        t0=$(cpu_ticks "$p")
        $wrk_pin wrk -t"$wt" -c"$c" -d"${secs}s" "$url" >"$tmp/wrk-$who.txt"
        t1=$(cpu_ticks "$p")
        warn_errors "$tmp/wrk-$who.txt"
        n=$(sed -n 's/^ *\([0-9]*\) requests in.*/\1/p' "$tmp/wrk-$who.txt")
        # microseconds of CPU per fetch
        echo "$who $(rate "$tmp/wrk-$who.txt") $(awk -v d=$((t1 - t0)) -v n="$n" -v hz="$(getconf CLK_TCK)" 'BEGIN { print d / hz * 1e6 / n }')" >>"$tmp/rates"
      done
    done
    s=$(awk '$1 == "svc" { print $2 }' "$tmp/rates" | median)
    n=$(awk '$1 == "nginx" { print $2 }' "$tmp/rates" | median)
    sc=$(awk '$1 == "svc" { print $3 }' "$tmp/rates" | median)
    nc=$(awk '$1 == "nginx" { print $3 }' "$tmp/rates" | median)
    printf '  %4d connections: service %8.0f/s, nginx %8.0f/s; CPU per fetch %.1f us and %.1f us (%.2f x nginx)\n' \
      "$c" "$s" "$n" "$sc" "$nc" "$(awk -v a="$sc" -v b="$nc" 'BEGIN { print a / b }')"
    ratio_line "service / nginx at $c connections" "$(awk -v s="$s" -v n="$n" 'BEGIN { print s / n }')" "$aim"
  done
  [ -z "$svc_pin" ] || echo "  (the service's threads: $(ls /proc/$svc_pid/task | wc -l))"
  stop_nginx
  stop_service "$svc_pid"
  rm -rf "$tmp/www"
}

# The service and nginx on CPUs 0 and 1, wrk on the rest: fetch_vs_nginx $1 $2.
pinned_fetch_vs_nginx() {
  if ! command -v taskset >/dev/null 2>&1 || [ "$(nproc)" -lt 4 ]; then
    echo "fetch of a $1-entry board pinned to two CPUs: skipped, needs taskset and 4 CPUs"
    return
  fi
  svc_pin="taskset -c 0,1" wrk_pin="taskset -c 2-$(($(nproc) - 1))"
  fetch_vs_nginx "$1" "$2"
  svc_pin="" wrk_pin=""
}

if wants fetch; then fetch_vs_nginx 1000 1.0; fi
if wants pinned; then pinned_fetch_vs_nginx 1000 0.9; fi
if wants big; then pinned_fetch_vs_nginx 10000 1.2; fi

if wants busy; then
  start_service "$tmp/busy"
  base="http://127.0.0.1:$svc_port/lb"
  fill "$base" 10000
  echo "fetch of a 10,000-entry board, wrk -t$wt -c32 -d${secs}s, without and with 100 adds a second:"
  wrk -t"$wt" -c32 -d"${secs}s" "$base/$pub/json" >"$tmp/wrk-quiet.txt"
  wrk -t1 -c10 -d"${secs}s" -s "$here/leaderboard/paced_add.lua" "$base/" -- "$priv" >"$tmp/wrk-paced.txt" &
  paced_pid=$!
  wrk -t"$wt" -c32 -d"${secs}s" "$base/$pub/json" >"$tmp/wrk-busy.txt"
  wait "$paced_pid"
  q=$(rate "$tmp/wrk-quiet.txt")
  b=$(rate "$tmp/wrk-busy.txt")
  a=$(rate "$tmp/wrk-paced.txt")
  printf '  without adds %8.0f/s; with %.0f adds/s %8.0f/s\n' "$q" "$a" "$b"
  ratio_line "with adds / without" "$(awk -v b="$b" -v q="$q" 'BEGIN { print b / q }')" 0.9
  stop_service "$svc_pid"
fi

if wants views; then
  start_service "$tmp/views"
  base="http://127.0.0.1:$svc_port/lb"
  fill "$base" 10000
  echo "views of a 10,000-entry board (every add this week's too), wrk -t$wt -c32 -d${secs}s:"
  for view in "json" "json?span=week" "json?country=7" "json?span=week&country=7" "rank/Player5000" \
    "rank/Player5000?span=week&country=$((5000 % 66))"; do
    file="$tmp/wrk-view-$(echo "$view" | tr -c 'A-Za-z0-9\n' '_').txt"
    wrk -t"$wt" -c32 -d"${secs}s" "$base/$pub/$view" >"$file"
    bytes=$(curl -s "$base/$pub/$view" | wc -c | tr -d ' ')
    printf '  %-44s %8.0f/s  %8d bytes\n' "$view" "$(rate "$file")" "$bytes"
    warn_errors "$file"
  done
  whole=$(rate "$tmp/wrk-view-json.txt")
  week=$(rate "$tmp/wrk-view-json_span_week.txt")
  ratio_line "this week's board / the whole one (same entries)" "$(awk -v a="$week" -v b="$whole" 'BEGIN { print a / b }')" 0.9
  stop_service "$svc_pid"
fi

if wants idle; then
  start_service "$tmp/idle"
  base="http://127.0.0.1:$svc_port/lb"
  fill "$base" 1000
  echo "fetches of a 1,000-entry board on fresh connections while 1,000 idle ones are open:"
  if python3 "$here/leaderboard/idle_fetch.py" 127.0.0.1 "$svc_port" "/lb/$pub/json" 1000 >"$tmp/idle.txt"; then
    awk '/^fetch_ms/ { printf "  median %.1f ms, slowest %.1f ms (aim: under 50 ms) %s\n", $2, $3, ($3 < 50 ? "met" : "MISSED") }' "$tmp/idle.txt"
  else
    echo "  $(tail -1 "$tmp/idle.txt") MISSED"
  fi
  stop_service "$svc_pid"
fi

if wants flood; then
  start_service "$tmp/flood"
  base="http://127.0.0.1:$svc_port/lb"
  before=$(rss_kb "$svc_pid")
  echo "4 connections each sending 50 MB of 8 KB header lines:"
  python3 "$here/leaderboard/flood.py" 127.0.0.1 "$svc_port" "/lb/$pub/json" 50 4 | sort | uniq -c | sed 's/^ */  /'
  sleep 1
  after=$(rss_kb "$svc_pid")
  printf '  service memory %d kB before, %d kB after\n' "$before" "$after"
  curl -sf -o /dev/null "$base/$pub/json" && echo "  and it still serves" || echo "  and it no longer serves: FAILED"
  stop_service "$svc_pid"
fi

# Durable adds, each a new name, from 64 clients into a fresh service: then kill -9, a
# restart and a count of what it kept. Appends "$1 RATE" to $tmp/addrates.
add_round() {
  start_service "$tmp/adds-$1-$r"
  base="http://127.0.0.1:$svc_port/lb"
  fill "$base" 1000
  wrk -t"$wt" -c64 -d"${secs}s" -s "$here/leaderboard/add.lua" "$base/" -- "$priv" >"$tmp/wrk-add.txt"
  kill -KILL "$svc_pid"  # right after the last reply: nothing gets to close or flush
  wait "$svc_pid" 2>/dev/null || true
  pids=$(echo "$pids" | tr ' ' '\n' | grep -vx "$svc_pid" | tr '\n' ' ')
  add_rate=$(rate "$tmp/wrk-add.txt")
  adds_ok=$(sed -n 's/^adds_ok \([0-9]*\)$/\1/p' "$tmp/wrk-add.txt")
  adds_refused=$(sed -n 's/^adds_refused \([0-9]*\)$/\1/p' "$tmp/wrk-add.txt")
  start_service "$tmp/adds-$1-$r"
  curl -sf -o "$tmp/after.json" "http://127.0.0.1:$svc_port/lb/$pub/json"
  after=$(count_entries "$tmp/after.json")
  stop_service "$svc_pid"
  rm -rf "$tmp/adds-$1-$r"
  # Requests still in flight when wrk stopped may have been stored without wrk seeing "OK".
  lost=$((1000 + adds_ok - after))
  [ "$lost" -ge 0 ] || lost=0
  printf '  %-7s %8.0f adds/s, %d acknowledged, %d refused; after kill -9 and restart %d entries, %d acknowledged missing\n' \
    "$1:" "$add_rate" "$adds_ok" "$adds_refused" "$after" "$lost"
  if [ "$lost" -gt 0 ] || [ "$after" -gt $((1000 + adds_ok + 64)) ] || [ "$adds_refused" -gt 0 ]; then
    echo "  after kill -9: $after entries, expected $((1000 + adds_ok)) (+ up to 64 in flight), $adds_refused refused: FAILED" >&2
    exit 1
  fi
  echo "$1 $add_rate" >>"$tmp/addrates"
}

if wants adds; then
  beside=""
  if command -v taskset >/dev/null 2>&1 && [ "$(nproc)" -ge 4 ]; then
    svc_pin="taskset -c 0,1"
    start_service "$tmp/adds-fetched"
    svc_pin=""
    fetched_pid=$svc_pid
    fetched="http://127.0.0.1:$svc_port/lb"
    fill "$fetched" 10000
    beside=beside
  fi
  echo "durable adds, each a new name, wrk -t$wt -c64 -d${secs}s, $rounds round(s), alone${beside:+ and beside a fetch of a 10,000-entry board (that service on CPUs 0,1, wrk -c32 on 2-$(($(nproc) - 1)))}:"
  : >"$tmp/addrates"
  for r in $(seq "$rounds"); do
    add_round alone
    [ -n "$beside" ] || continue
    taskset -c "2-$(($(nproc) - 1))" wrk -t"$wt" -c32 -d"$((secs + 2))s" "$fetched/$pub/json" >"$tmp/wrk-fetched.txt" &
    fetching=$!
    sleep 1
    add_round beside
    wait "$fetching"
    echo "          (the fetches beside: $(rate "$tmp/wrk-fetched.txt" | awk '{ printf "%.0f", $1 }')/s)"
  done
  awk '$1 == "alone" { print $2 }' "$tmp/addrates" | median | awk '{ printf "  %-40s %8.0f (aim: at least 60000 on a quiet machine) %s\n", "adds/s alone, median", $1, ($1 >= 60000 ? "met" : "MISSED") }'
  if [ -n "$beside" ]; then
    awk '$1 == "beside" { print $2 }' "$tmp/addrates" | median | awk '{ printf "  %-40s %8.0f (aim: at least 40000) %s\n", "adds/s beside the fetch, median", $1, ($1 >= 40000 ? "met" : "MISSED") }'
    stop_service "$fetched_pid"
  fi
fi

# Two clients (as a proxy names them) adding new names as fast as they can for
# FLOOD_SECONDS at base address $1; sets ok and refused, their adds in all.
flood_two_clients() {
  for c in 1 2; do
    wrk -t2 -c32 -d"${flood_secs}s" -H "X-Forwarded-For: 198.51.100.$c" -s "$here/leaderboard/add.lua" \
      "$1" -- "$priv" "c$c" >"$tmp/wrk-flood$c.txt" &
    eval "flood_pid$c=\$!"
  done
  wait "$flood_pid1" "$flood_pid2"
  ok=$(sed -n 's/^adds_ok \([0-9]*\)$/\1/p' "$tmp/wrk-flood1.txt" "$tmp/wrk-flood2.txt" | awk '{ s += $1 } END { print s }')
  refused=$(sed -n 's/^adds_refused \([0-9]*\)$/\1/p' "$tmp/wrk-flood1.txt" "$tmp/wrk-flood2.txt" | awk '{ s += $1 } END { print s }')
}

if wants addflood; then
  echo "two clients adding new names for ${flood_secs}s, wrk -t2 -c32 each, behind a trusted proxy:"
  for mode in unlimited defaults; do
    # The same 1,000 entries to start from; the defaults come in with the restart.
    start_service "$tmp/af-$mode"
    fill "http://127.0.0.1:$svc_port/lb" 1000
    stop_service "$svc_pid"
    if [ "$mode" = unlimited ]; then
      start_service "$tmp/af-$mode" --trusted-proxy 127.0.0.1
    else
      start_service "$tmp/af-$mode" --trusted-proxy 127.0.0.1 --add-rate 2 --capacity 1000
    fi
    base="http://127.0.0.1:$svc_port/lb/"
    before=$(rss_kb "$svc_pid")
    flood_two_clients "$base"
    curl -sf -o "$tmp/af.json" "${base}$pub/json"
    printf '  %-9s %7d entries, a fetch %9d bytes, memory %6d kB -> %6d kB, adds %d accepted, %d refused\n' \
      "$mode:" "$(count_entries "$tmp/af.json")" "$(wc -c <"$tmp/af.json" | tr -d ' ')" "$before" "$(rss_kb "$svc_pid")" \
      "$ok" "$refused"
    stop_service "$svc_pid"
  done
fi

# A PostgreSQL server of our own (initdb in a temporary folder, fsync on as shipped),
# started once; returns 1 when PostgreSQL is not installed.
start_pg() {
  [ -z "$pg_pid" ] || return 0
  pg_init || return 1
  pg_launch
}

no_pg="skipped, PostgreSQL is not installed (scripts/setup installs it)"
if wants pg && ! start_pg; then
  echo "two services over one PostgreSQL: $no_pg"
elif wants pg; then
  store="postgres://qh@127.0.0.1:$pg_port/postgres"
  start_service "$tmp/pg-a" --store "$store"
  a_pid=$svc_pid a_port=$svc_port
  start_service "$tmp/pg-b" --store "$store"
  b_pid=$svc_pid b_port=$svc_port
  fill "http://127.0.0.1:$a_port/lb" 1000
  echo "two services over one PostgreSQL, wrk -t$wt -d${secs}s on each at once:"
  wrk -t"$wt" -c32 -d"${secs}s" -s "$here/leaderboard/add.lua" "http://127.0.0.1:$a_port/lb/" -- "$priv" >"$tmp/wrk-pga.txt" &
  w1=$!
  wrk -t"$wt" -c32 -d"${secs}s" -s "$here/leaderboard/add.lua" "http://127.0.0.1:$b_port/lb/" -- "$priv" >"$tmp/wrk-pgb.txt"
  wait "$w1"
  printf '  adds, 32 clients on each: %.0f/s + %.0f/s\n' "$(rate "$tmp/wrk-pga.txt")" "$(rate "$tmp/wrk-pgb.txt")"
  sleep 1
  wrk -t"$wt" -c32 -d"${secs}s" "http://127.0.0.1:$a_port/lb/$pub/json" >"$tmp/wrk-pgfa.txt" &
  w1=$!
  wrk -t"$wt" -c32 -d"${secs}s" "http://127.0.0.1:$b_port/lb/$pub/json" >"$tmp/wrk-pgfb.txt"
  wait "$w1"
  curl -sf -o "$tmp/pg-a.json" "http://127.0.0.1:$a_port/lb/$pub/json"
  curl -sf -o "$tmp/pg-b.json" "http://127.0.0.1:$b_port/lb/$pub/json"
  printf '  fetches of the %d-entry board, 32 clients on each: %.0f/s + %.0f/s\n' \
    "$(count_entries "$tmp/pg-a.json")" "$(rate "$tmp/wrk-pgfa.txt")" "$(rate "$tmp/wrk-pgfb.txt")"
  cmp -s "$tmp/pg-a.json" "$tmp/pg-b.json" && echo "  both serve the same bytes" || echo "  the two serve different boards: FAILED"
  python3 - "$a_port" "$b_port" "$priv" "$pub" <<'PY'
import sys, time, urllib.request
a, b, priv, pub = sys.argv[1:5]
delays = []
for i in range(20):
    name = "Crossing%d" % i
    urllib.request.urlopen("http://127.0.0.1:%s/lb/%s/add/%s/%d/1" % (a, priv, name, 6000 + i)).read()
    t0 = time.monotonic()
    while name.encode() not in urllib.request.urlopen("http://127.0.0.1:%s/lb/%s/json" % (b, pub)).read():
        if time.monotonic() - t0 > 5:
            break
    delays.append((time.monotonic() - t0) * 1000)
delays.sort()
print("  an add on one served by the other after: median %.1f ms, slowest %.1f ms (aim: within 1000 ms) %s"
      % (delays[len(delays) // 2], delays[-1], "met" if delays[-1] < 1000 else "MISSED"))
PY
  stop_service "$a_pid"
  stop_service "$b_pid"
fi

if wants scale && ! start_pg; then
  echo "services behind nginx over one PostgreSQL: $no_pg"
elif wants scale; then
  conns=${SCALE_CONNECTIONS:-128}
  echo "adds through nginx to N services over one PostgreSQL (fsync on), capacity 1000, wrk -t$wt -c$conns -d${secs}s:"
  for n in 1 2 3; do
    "$pg_bin/createdb" -h 127.0.0.1 -p "$pg_port" -U qh "scale$n"
    store="postgres://qh@127.0.0.1:$pg_port/scale$n"
    ports="" spids="" upstream=""
    for k in $(seq "$n"); do
      start_service "$tmp/scale$n-$k" --store "$store" --capacity 1000
      ports="$ports $svc_port" spids="$spids $svc_pid" upstream="$upstream server 127.0.0.1:$svc_port;"
    done
    fill "http://127.0.0.1:$(echo $ports | cut -d' ' -f1)/lb" 1000
    start_nginx "upstream fleet { $upstream keepalive 64; }" \
      'location / { proxy_pass http://fleet; proxy_http_version 1.1; proxy_set_header Connection ""; }'
    wrk -t"$wt" -c"$conns" -d"${secs}s" -s "$here/leaderboard/scale_add.lua" "http://127.0.0.1:$nginx_port/lb/" -- "$priv" \
      >"$tmp/wrk-scale$n.txt"
    warn_errors "$tmp/wrk-scale$n.txt"
    eval "scale_rate_$n=$(rate "$tmp/wrk-scale$n.txt")"
    # The wrk threads drift apart, and a lagging one's scores no longer make the full
    # board: those adds are answered 409, so the placed ones are counted apart.
    eval "scale_placed_$n=$(awk -v s="$secs" '/^adds_ok/ { print $2 / s }' "$tmp/wrk-scale$n.txt")"
    awk -v n="$n" -v r="$(rate "$tmp/wrk-scale$n.txt")" -v s="$secs" '
      /^adds_ok/ { ok = $2 } /^adds_full/ { full = $2 } /^adds_refused/ { bad = $2 }
      END { printf "  %d service(s): %8.0f adds/s, %8.0f placed/s (%d placed, %d not making the full board, %d refused)\n",
                   n, r, ok / s, ok, full, bad }
    ' "$tmp/wrk-scale$n.txt"
    STORE_ORDER="'$pg_bin/psql' -h 127.0.0.1 -p $pg_port -U qh -d scale$n -At -c \
      'SELECT name FROM entries ORDER BY score DESC, reached ASC LIMIT 1000'" \
      python3 "$here/leaderboard/fleet_check.py" "$nginx_port" "$priv" "$pub" 1000 $ports
    stop_nginx
    for p in $spids; do stop_service "$p"; done
  done
  awk -v a="$scale_rate_2" -v b="$scale_rate_1" 'BEGIN { printf "  %-40s %8.2f\n", "adds/s, 2 services / 1", a / b }'
  ratio_line "adds/s, 3 services / 1" "$(awk -v a="$scale_rate_3" -v b="$scale_rate_1" 'BEGIN { print a / b }')" 2.0
  awk -v a="$scale_placed_2" -v b="$scale_placed_1" 'BEGIN { printf "  %-40s %8.2f\n", "placed/s, 2 services / 1", a / b }'
  ratio_line "placed/s, 3 services / 1" "$(awk -v a="$scale_placed_3" -v b="$scale_placed_1" 'BEGIN { print a / b }')" 2.0
fi

if wants fleetflood && ! start_pg; then
  echo "a flood through nginx to three services over one PostgreSQL: $no_pg"
elif wants fleetflood; then
  echo "two clients adding new names for ${flood_secs}s through nginx to 3 services over one PostgreSQL, wrk -t2 -c32 each:"
  for mode in unlimited defaults; do
    "$pg_bin/createdb" -h 127.0.0.1 -p "$pg_port" -U qh "flood$mode"
    store="postgres://qh@127.0.0.1:$pg_port/flood$mode"
    ports="" spids="" upstream=""
    for k in 1 2 3; do
      if [ "$mode" = unlimited ]; then
        start_service "$tmp/ff$mode-$k" --store "$store" --trusted-proxy 127.0.0.1
      else
        start_service "$tmp/ff$mode-$k" --store "$store" --trusted-proxy 127.0.0.1 --add-rate 2 --capacity 1000 \
          --max-in-flight 256
      fi
      ports="$ports $svc_port" spids="$spids $svc_pid" upstream="$upstream server 127.0.0.1:$svc_port;"
    done
    start_nginx "upstream fleet { $upstream keepalive 64; }" \
      'location / { proxy_pass http://fleet; proxy_http_version 1.1; proxy_set_header Connection "";
                    proxy_set_header X-Forwarded-For $proxy_add_x_forwarded_for; }'
    base="http://127.0.0.1:$nginx_port/lb/"
    # The same 1,000 players to start from, each of them a client of its own.
    i=1
    while [ "$i" -le 1000 ]; do
      [ "$i" -eq 1 ] || echo next
      printf 'url = "%s%s/add/Player%d/%d/%d"\noutput = /dev/null\nheader = "X-Forwarded-For: 10.%d.%d.1"\n' \
        "$base" "$priv" "$i" $((i * 7919 % 5000)) $((i % 66)) $((i / 256)) $((i % 256))
      i=$((i + 1))
    done >"$tmp/ff.curl"
    curl -sf -K "$tmp/ff.curl"
    flood_two_clients "$base"
    sleep 1  # every service takes in the others' adds
    curl -sf -o "$tmp/ff.json" "${base}$pub/json"
    mem=""
    for p in $spids; do mem="$mem $(($(rss_kb "$p") / 1024))"; done
    printf '  %-9s %7d entries, a fetch %9d bytes, services at%s MB, adds %d accepted, %d refused\n' \
      "$mode:" "$(count_entries "$tmp/ff.json")" "$(wc -c <"$tmp/ff.json" | tr -d ' ')" "$mem" "$ok" "$refused"
    stop_nginx
    for p in $spids; do stop_service "$p"; done
  done
fi
