#!/bin/sh
# Leaderboard service throughput on loopback, with wrk:
#  1. fetch of a 1,000-entry board, against nginx serving the identical reply bytes
#     as a static file (nginx from a config of its own, stopped by its pid);
#  2. adds per second, then kill -9 and a restart to check every acknowledged add is there.
# Usage: bench/leaderboard_http.sh BUILD_DIR   (env: THREADS, CONNECTIONS, SECONDS_EACH)
set -eu

build=${1:-build}
bin="$build/quickhands-leaderboard"
here=$(cd "$(dirname "$0")" && pwd)
threads=${THREADS:-2}
conns=${CONNECTIONS:-32}
secs=${SECONDS_EACH:-5}
entries=1000

nginx_bin=$(command -v nginx || echo /usr/sbin/nginx)
for tool in wrk curl "$nginx_bin"; do
  command -v "$tool" >/dev/null 2>&1 || { echo "leaderboard_http: $tool not found (scripts/setup installs it)" >&2; exit 1; }
done
[ -x "$bin" ] || { echo "leaderboard_http: $bin not built" >&2; exit 1; }

tmp=$(mktemp -d "${TMPDIR:-/tmp}/qh-lb-bench.XXXXXX")
chmod 755 "$tmp"  # nginx workers run as another user and must read the file
svc_pid=""
nginx_pid=""
cleanup() {
  if [ -n "$svc_pid" ]; then kill "$svc_pid" 2>/dev/null || true; wait "$svc_pid" 2>/dev/null || true; fi
  if [ -n "$nginx_pid" ]; then kill -QUIT "$nginx_pid" 2>/dev/null || true; wait "$nginx_pid" 2>/dev/null || true; fi
  rm -rf "$tmp"
}
trap cleanup EXIT INT TERM

priv="BenchPrivateCode_$(date +%s)_0123456789abcdefghij"
pub="0123456789abcdef01234567"
export QUICKHANDS_LB_PRIVATE_CODE="$priv" QUICKHANDS_LB_PUBLIC_CODE="$pub"

# Starts the service on a free port; sets svc_pid and svc_port.
start_service() {
  : >"$tmp/svc.out"
  "$bin" --port 0 --data-dir "$tmp/data" --threads 64 >"$tmp/svc.out" 2>>"$tmp/svc.log" &
  svc_pid=$!
  i=0
  while ! grep -q '^listening on ' "$tmp/svc.out"; do
    i=$((i + 1))
    [ $i -lt 200 ] || { echo "leaderboard_http: service did not start" >&2; cat "$tmp/svc.log" >&2; exit 1; }
    sleep 0.05
  done
  svc_port=$(sed -n 's/^listening on .*:\([0-9]*\)$/\1/p' "$tmp/svc.out")
}

count_entries() { grep -o '"name":' "$1" | wc -l | tr -d ' '; }

rate() { sed -n 's/^Requests\/sec: *\([0-9.]*\).*/\1/p' "$1"; }

start_service
base="http://127.0.0.1:$svc_port/lb"

# Fill the board: one curl, one kept-alive connection, a config line per add.
i=1
while [ $i -le $entries ]; do
  if [ $((i % 3)) -eq 0 ]; then name="%E7%8E%A9%E5%AE%B6$i"; else name="Player$i"; fi
  printf 'url = "%s/%s/add/%s/%d/%d"\noutput = /dev/null\n' "$base" "$priv" "$name" $((i * 7919 % 5000)) $((i % 66))
  i=$((i + 1))
done >"$tmp/fill.curl"
curl -sf -K "$tmp/fill.curl"

mkdir -p "$tmp/www/lb/$pub"
curl -sf -o "$tmp/www/lb/$pub/json" "$base/$pub/json"
got=$(count_entries "$tmp/www/lb/$pub/json")
[ "$got" -eq $entries ] || { echo "leaderboard_http: board holds $got entries, not $entries" >&2; exit 1; }
bytes=$(wc -c <"$tmp/www/lb/$pub/json" | tr -d ' ')

# nginx on its own config: loopback only, pid and logs and temp files in $tmp, no daemon.
mkdir -p "$tmp/nginx"
start_nginx() {
  cat >"$tmp/nginx.conf" <<CONF
daemon off;
worker_processes auto;
pid $tmp/nginx.pid;
error_log $tmp/nginx/error.log warn;
events { worker_connections 1024; }
http {
  access_log off;
  sendfile on;
  client_body_temp_path $tmp/nginx/body;
  proxy_temp_path $tmp/nginx/proxy;
  fastcgi_temp_path $tmp/nginx/fastcgi;
  uwsgi_temp_path $tmp/nginx/uwsgi;
  scgi_temp_path $tmp/nginx/scgi;
  default_type "application/json; charset=utf-8";
  server {
    listen 127.0.0.1:$1;
    root $tmp/www;
  }
}
CONF
  "$nginx_bin" -e "$tmp/nginx/error.log" -p "$tmp/nginx" -c "$tmp/nginx.conf" &
  nginx_pid=$!
}
tries=0
while :; do
  nginx_port=$((20000 + $(od -An -N2 -tu2 /dev/urandom | tr -d ' ') % 40000))
  start_nginx "$nginx_port"
  i=0
  while [ $i -lt 40 ] && ! curl -sf -o /dev/null "http://127.0.0.1:$nginx_port/lb/$pub/json"; do
    sleep 0.05
    i=$((i + 1))
  done
  curl -sf -o "$tmp/nginx-copy" "http://127.0.0.1:$nginx_port/lb/$pub/json" && break
  kill -QUIT "$nginx_pid" 2>/dev/null || true
  wait "$nginx_pid" 2>/dev/null || true
  nginx_pid=""
  tries=$((tries + 1))
  [ $tries -lt 5 ] || { echo "leaderboard_http: nginx did not start" >&2; cat "$tmp/nginx/error.log" >&2; exit 1; }
done
cmp -s "$tmp/nginx-copy" "$tmp/www/lb/$pub/json" || { echo "leaderboard_http: nginx serves other bytes" >&2; exit 1; }

echo "fetch of a $entries-entry board ($bytes bytes), wrk -t$threads -c$conns -d${secs}s:"
wrk -t"$threads" -c"$conns" -d"${secs}s" "$base/$pub/json" >"$tmp/wrk-svc.txt"
wrk -t"$threads" -c"$conns" -d"${secs}s" "http://127.0.0.1:$nginx_port/lb/$pub/json" >"$tmp/wrk-nginx.txt"
kill -QUIT "$nginx_pid"
wait "$nginx_pid" 2>/dev/null || true
nginx_pid=""
for f in svc nginx; do
  if grep -qE 'Non-2xx|Socket errors' "$tmp/wrk-$f.txt"; then
    echo "  warning ($f): $(grep -E 'Non-2xx|Socket errors' "$tmp/wrk-$f.txt" | tr -s ' ')"
  fi
done
svc_rate=$(rate "$tmp/wrk-svc.txt")
nginx_rate=$(rate "$tmp/wrk-nginx.txt")
awk -v s="$svc_rate" -v n="$nginx_rate" 'BEGIN {
  r = s / n
  printf "  service  %10.0f requests/s\n  nginx    %10.0f requests/s\n  ratio    %10.2f (aim: at least 0.50) %s\n",
         s, n, r, (r >= 0.5 ? "met" : "MISSED")
}'

echo "durable adds, each a new name, wrk -t$threads -c$conns -d${secs}s:"
wrk -t"$threads" -c"$conns" -d"${secs}s" -s "$here/leaderboard/add.lua" "$base/" -- "$priv" >"$tmp/wrk-add.txt"
kill -KILL "$svc_pid"  # right after the last reply: nothing gets to close or flush
wait "$svc_pid" 2>/dev/null || true
svc_pid=""
add_rate=$(rate "$tmp/wrk-add.txt")
adds_ok=$(sed -n 's/^adds_ok \([0-9]*\)$/\1/p' "$tmp/wrk-add.txt")
adds_refused=$(sed -n 's/^adds_refused \([0-9]*\)$/\1/p' "$tmp/wrk-add.txt")

start_service
curl -sf -o "$tmp/after.json" "http://127.0.0.1:$svc_port/lb/$pub/json"
after=$(count_entries "$tmp/after.json")
kill "$svc_pid"
wait "$svc_pid" 2>/dev/null || true
svc_pid=""
awk -v r="$add_rate" -v ok="$adds_ok" -v bad="$adds_refused" 'BEGIN {
  printf "  service  %10.0f adds/s, %d acknowledged, %d refused (aim: over 2000/s) %s\n",
         r, ok, bad, (r > 2000 && bad == 0 ? "met" : "MISSED")
}'
# Requests still in flight when wrk stopped may have been stored without wrk seeing "OK".
if [ "$after" -lt $((entries + adds_ok)) ] || [ "$after" -gt $((entries + adds_ok + conns)) ]; then
  echo "  after kill -9: $after entries, expected $((entries + adds_ok)) (+ up to $conns in flight): FAILED" >&2
  exit 1
fi
echo "  after kill -9 and restart: $after entries; all $((entries + adds_ok)) acknowledged are there"
