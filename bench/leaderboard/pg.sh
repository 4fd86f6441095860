# A PostgreSQL of a benchmark's own, for sourcing: initdb in $tmp/pg, the server on
# loopback, stopped by its pid (the caller's cleanup stops $pg_pid).
#   pg_init           finds PostgreSQL and runs initdb; returns 1 when it is not installed
#   pg_launch [PORT]  starts the server (on PORT, else on a free one) and waits for it
#   pg_halt           a fast shutdown
# Sets pg_bin, pg_port, pg_pid.

pg_init() {
  pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
  [ -n "$pg_bin" ] && [ -x "$pg_bin/initdb" ] || return 1
  # PostgreSQL refuses to run as root; then it runs as the postgres user the package made.
  as_pg=""
  if [ "$(id -u)" -eq 0 ]; then as_pg="setpriv --reuid=postgres --regid=postgres --init-groups"; chown postgres "$tmp"; fi
  mkdir -p "$tmp/pg" "$tmp/pgsock"
  [ -z "$as_pg" ] || chown postgres "$tmp/pg" "$tmp/pgsock"
  $as_pg "$pg_bin/initdb" -D "$tmp/pg/data" -U qh -A trust -E UTF8 --locale=C >"$tmp/pg/initdb.log" 2>&1
}

pg_launch() {
  tries=0
  while :; do
    # Below the ephemeral range: thousands of connects to a closed port in that range can
    # end in a TCP self-connect, which then holds the port the server is to take back.
    pg_port=${1:-$((20000 + $(od -An -N2 -tu2 /dev/urandom | tr -d ' ') % 12000))}
    $as_pg "$pg_bin/postgres" -D "$tmp/pg/data" -p "$pg_port" -k "$tmp/pgsock" -c listen_addresses=127.0.0.1 \
      -c max_connections=100 >>"$tmp/pg/server.log" 2>&1 &
    pg_pid=$!
    i=0
    until "$pg_bin/pg_isready" -q -h 127.0.0.1 -p "$pg_port" || [ $i -ge 200 ] || ! kill -0 "$pg_pid" 2>/dev/null; do
      i=$((i + 1))
      sleep 0.05
    done
    "$pg_bin/pg_isready" -q -h 127.0.0.1 -p "$pg_port" && return 0
    pg_halt
    tries=$((tries + 1))  # most likely the random port was taken
    if [ -n "${1:-}" ] || [ $tries -ge 5 ]; then
      echo "PostgreSQL did not start" >&2
      tail "$tmp/pg/server.log" >&2
      exit 1
    fi
  done
}

pg_halt() {
  kill -INT "$pg_pid" 2>/dev/null || true
  wait "$pg_pid" 2>/dev/null || true
  pg_pid=""
}
