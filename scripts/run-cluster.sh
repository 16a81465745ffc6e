#!/usr/bin/env bash
# Runs the chat server as a cluster on this machine, for trying it by hand: a PostgreSQL server
# with the demo data, a Redis server, and three vornex-chatd nodes on loopback that share them.
# Everything lives in BUILD_DIR/cluster (laid anew at every start); Ctrl-C stops what this started.
#
#   scripts/run-cluster.sh BUILD_DIR
#   VX_DEMO_PASSWORD=...               the demo accounts' password (default: generated)
#   VX_CLUSTER_PORTS="8831 8832 8833"  the nodes' chat ports
set -euo pipefail

BUILD=$(cd "${1:?usage: run-cluster.sh BUILD_DIR}" && pwd)
BIN="$BUILD/bin"
RUN="$BUILD/cluster"
PORTS=(${VX_CLUSTER_PORTS:-8831 8832 8833})
PY=/usr/bin/python3
PGBIN=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
[ -x "$BIN/vornex-chatd" ] || { echo "run-cluster: $BIN/vornex-chatd is missing; build first (./vx build)" >&2; exit 1; }
[ -n "$PGBIN" ] && [ -x "$PGBIN/postgres" ] || { echo "run-cluster: PostgreSQL is not installed (./vx deps)" >&2; exit 1; }
command -v redis-server >/dev/null || { echo "run-cluster: redis-server is not installed (./vx deps)" >&2; exit 1; }

rm -rf "$RUN"
mkdir -p "$RUN"
umask 077
if [ -n "${VX_DEMO_PASSWORD:-}" ]; then
    printf '%s\n' "$VX_DEMO_PASSWORD" > "$RUN/demo-password"
else
    "$PY" -c 'import secrets; print(secrets.token_urlsafe(9))' > "$RUN/demo-password"
fi
free_port() { "$PY" -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
PG_PORT=$(free_port)
REDIS_PORT=$(free_port)

PIDS=()
stop_all() {
    # Nodes first (they say goodbye through Redis), then Redis and PostgreSQL.
    for ((i = ${#PIDS[@]} - 1; i >= 0; i--)); do kill -INT "${PIDS[$i]}" 2>/dev/null || true; done
    wait 2>/dev/null || true
}
trap stop_all EXIT
trap 'exit 130' INT TERM HUP

# PostgreSQL does not run as root: its folder and processes then belong to the postgres user.
as_pg=()
if [ "$(id -u)" -eq 0 ]; then
    mkdir -p "$RUN/pg" && chown postgres "$RUN/pg" && chmod 755 "$RUN"
    as_pg=(setpriv --reuid=postgres --regid=postgres --init-groups --)
fi
"${as_pg[@]}" "$PGBIN/initdb" -D "$RUN/pg/data" -U vornex -A trust -E UTF8 --locale=C.UTF-8 \
    > "$RUN/initdb.log" 2>&1 || { cat "$RUN/initdb.log" >&2; exit 1; }
"${as_pg[@]}" "$PGBIN/postgres" -D "$RUN/pg/data" -p "$PG_PORT" -k "$RUN/pg" \
    -c listen_addresses=127.0.0.1 > "$RUN/postgres.log" 2>&1 &
PIDS+=($!)
for _ in $(seq 100); do
    "$PGBIN/pg_isready" -q -h 127.0.0.1 -p "$PG_PORT" && break
    sleep 0.1
done
"$PGBIN/createdb" -h 127.0.0.1 -p "$PG_PORT" -U vornex vornex
DB="postgresql://vornex@127.0.0.1:$PG_PORT/vornex"

redis-server --port "$REDIS_PORT" --bind 127.0.0.1 --save "" --appendonly no --dir "$RUN" \
    > "$RUN/redis.log" 2>&1 &
PIDS+=($!)
REDIS="redis://127.0.0.1:$REDIS_PORT"

# The first node makes the schema and the demo data; the others join it. Each node has a folder
# of its own for its settings, its log (Log.txt) and its published files.
start_node() { # number, extra options...
    local n=$1; shift
    mkdir -p "$RUN/node$n"
    printf '[Http]\r\nRoot=ftproot\r\n' > "$RUN/node$n/node.ini"
    "$BIN/vornex-chatd" --config "$RUN/node$n/node.ini" --db "$DB" --cluster "$REDIS" \
        --listen "127.0.0.1:${PORTS[$((n - 1))]}" "$@" > "$RUN/node$n/output.log" 2>&1 &
    PIDS+=($!)
    NODE_PIDS[$n]=$!
    for _ in $(seq 100); do
        grep -q '^listening ' "$RUN/node$n/output.log" && return
        kill -0 "${NODE_PIDS[$n]}" 2>/dev/null || break
        sleep 0.1
    done
    cat "$RUN/node$n/output.log" >&2; echo "run-cluster: node $n did not start" >&2; exit 1
}
declare -a NODE_PIDS
start_node 1 --init-db --demo --demo-password-file "$RUN/demo-password"
start_node 2
start_node 3

cat <<TEXT
Vornex Tessary cluster demo
  nodes         127.0.0.1:${PORTS[0]} (pid ${NODE_PIDS[1]})  127.0.0.1:${PORTS[1]} (pid ${NODE_PIDS[2]})  127.0.0.1:${PORTS[2]} (pid ${NODE_PIDS[3]})
  database      $DB
  Redis         $REDIS
  accounts      admin kf01 gw01 zj01 zj02 kh01 kh02, password in $RUN/demo-password
  logs          $RUN/node1/Log.txt, node2/, node3/ (and output.log beside each)

Try it with the command-line client, one per node, each in a terminal of its own:
  export VX_PASSWORD=\$(cat $RUN/demo-password)
  $BIN/vornex-cli --host 127.0.0.1 --port ${PORTS[0]} --user zj01 --stay
  $BIN/vornex-cli --host 127.0.0.1 --port ${PORTS[1]} --user kh01 --stay
and type, in each:  {"request":"Connect"}  then  {"request":"EnterRoom","args":["01",1,"zj01",""]}
then, say as zj01:   {"request":"SendMes","args":[{"RoomID":1,"Content":"hello"}]}
or privately:        {"request":"SendIMMessage","args":[{"ToUser":"kh01","Content":"hi"}]}
Stop a node without a goodbye (kill -9 PID): its users go offline for the others within 30 s.
Press Ctrl-C to stop everything.
TEXT
wait
