#!/bin/sh
# Wall time of headless runs against a leaderboard that answers slowly: a stand-in on
# 127.0.0.1 (python3) that holds every request DELAY seconds and then serves an empty
# board (adds: "OK"). For each delay, one --seconds RUN headless play run; the figure is
# the run's wall time. Replies inside the run's wait budget keep their fixed frames; a
# slower service costs the run at most the budget. The stand-in is stopped by its pid.
# Usage: bench/slow_service.sh BUILD_DIR
#   env: DELAYS (default "0 1 30"), RUN (game seconds, default 6), PENDING (stored adds, default 5)
set -eu

build=${1:-build}
bin="$build/quickhands"
delays=${DELAYS:-0 1 30}
run=${RUN:-6}
pending=${PENDING:-5}
[ -x "$bin" ] || { echo "slow_service: $bin not built" >&2; exit 1; }
command -v python3 >/dev/null 2>&1 || { echo "slow_service: python3 not found" >&2; exit 1; }

tmp=$(mktemp -d "${TMPDIR:-/tmp}/qh-slow.XXXXXX")
pid=""
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$tmp"
}
trap cleanup EXIT INT TERM

# A pending list of adds for the run to send again, as a player who played offline has.
list="["
i=0
while [ "$i" -lt "$pending" ]; do
  [ "$i" -gt 0 ] && list="$list,"
  list="$list{\"name\":\"Kept$i\",\"score\":$((100 + i)),\"country\":1,\"serial\":$((i + 1)),\"failures\":0}"
  i=$((i + 1))
done
list="$list]"

printf '%-8s %-10s %s\n' delay wall_s notes
for delay in $delays; do
  cat >"$tmp/slow.py" <<PY
import http.server, socketserver, sys, time
class H(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        time.sleep($delay)
        body = b"OK" if "/add/" in self.path else b'{"dreamlo":{"leaderboard":null}}'
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def log_message(self, *a): pass
class S(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
s = S(("127.0.0.1", 0), H)
print(s.server_address[1], flush=True)
s.serve_forever()
PY
  python3 "$tmp/slow.py" >"$tmp/port" 2>/dev/null &
  pid=$!
  n=0
  while [ ! -s "$tmp/port" ] && [ "$n" -lt 100 ]; do sleep 0.05; n=$((n + 1)); done
  port=$(cat "$tmp/port")
  rm -rf "$tmp/data"
  start=$(date +%s.%N)
  "$bin" --headless --scene 02_AdultMode --seconds "$run" --data-dir "$tmp/data" \
    --leaderboard "http://127.0.0.1:$port/lb/" --pref-text "PendingHighScores=$list" --log "$tmp/log.txt" >/dev/null 2>&1
  end=$(date +%s.%N)
  note=$(grep -c "later replies arrive when they come" "$tmp/log.txt" || true)
  printf '%-8s %-10.2f %s\n' "$delay" "$(echo "$end - $start" | bc)" "budget used up: $note"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=""
  rm -f "$tmp/port"
done
