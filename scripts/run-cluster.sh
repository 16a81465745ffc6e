#!/usr/bin/env bash
# Runs the chat server as a cluster on this machine, for trying it by hand: a PostgreSQL server
# with the demo data, a Redis server, and three vornex-chatd nodes on loopback that share them.
# Both servers are closed as on real machines: Redis has its default user off and an ACL user for
# the nodes (demo/cluster/redis-acl.conf), PostgreSQL wants scram-sha-256 passwords and the nodes'
# role owns its database without being a superuser. The passwords are generated at every start
# and kept in files only their owner reads; the nodes read theirs from their settings files.
# Everything lives in BUILD_DIR/cluster (laid anew at every start), but PostgreSQL's data and
# socket, which go to a folder under /tmp that its account can enter, removed at the end; Ctrl-C
# stops what this started.
#
#   scripts/run-cluster.sh BUILD_DIR
#   VX_DEMO_PASSWORD=...               the demo accounts' password (default: generated)
#   VX_CLUSTER_PORTS="8831 8832 8833"  the nodes' chat ports
#   VX_CLUSTER_DIR=...                 the folder instead of BUILD_DIR/cluster
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=$(cd "${1:?usage: run-cluster.sh BUILD_DIR}" && pwd)
BIN="$BUILD/bin"
RUN="${VX_CLUSTER_DIR:-$BUILD/cluster}"
PORTS=(${VX_CLUSTER_PORTS:-8831 8832 8833})
PY=/usr/bin/python3
PGBIN=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
[ -x "$BIN/vornex-chatd" ] || { echo "run-cluster: $BIN/vornex-chatd is missing; build first (./vx build)" >&2; exit 1; }
[ -n "$PGBIN" ] && [ -x "$PGBIN/postgres" ] || { echo "run-cluster: PostgreSQL is not installed (./vx deps)" >&2; exit 1; }
command -v redis-server >/dev/null || { echo "run-cluster: redis-server is not installed (./vx deps)" >&2; exit 1; }

umask 077
rm -rf "$RUN"
mkdir -p "$RUN"
secret() { "$PY" -c 'import secrets; print(secrets.token_urlsafe('"${1:-24}"'))'; }
if [ -n "${VX_DEMO_PASSWORD:-}" ]; then
    printf '%s\n' "$VX_DEMO_PASSWORD" > "$RUN/demo-password"
else
    secret 9 > "$RUN/demo-password"
fi
PG_PASSWORD=$(secret)       # the nodes' role
PG_SUPER_PASSWORD=$(secret) # the bootstrap superuser "postgres", for administration
REDIS_PASSWORD=$(secret)    # the nodes' Redis user
free_port() { "$PY" -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
PG_PORT=$(free_port)
REDIS_PORT=$(free_port)

PIDS=()
PG_DIR=
stop_all() {
    # Nodes first (they say goodbye through Redis), then Redis and PostgreSQL.
    for ((i = ${#PIDS[@]} - 1; i >= 0; i--)); do kill -INT "${PIDS[$i]}" 2>/dev/null || true; done
    wait 2>/dev/null || true
    [ -z "$PG_DIR" ] || rm -rf "$PG_DIR"
}
trap stop_all EXIT
trap 'exit 130' INT TERM HUP

# PostgreSQL does not run as root: its folder and processes then belong to the postgres user,
# which may not be able to enter the checkout's folders (root's home), so they live under /tmp.
PG_DIR=$(mktemp -d /tmp/vornex-pg.XXXXXX)
as_pg=()
if [ "$(id -u)" -eq 0 ]; then
    chown postgres: "$PG_DIR"
    as_pg=(setpriv --reuid=postgres --regid=postgres --init-groups --)
fi
# Every connection, over TCP or the socket, needs a scram-sha-256 password; the superuser's comes
# from a file that is gone once initdb is done.
printf '%s\n' "$PG_SUPER_PASSWORD" > "$PG_DIR/pwfile"
[ -z "${as_pg[*]}" ] || chown postgres: "$PG_DIR/pwfile"
"${as_pg[@]}" "$PGBIN/initdb" -D "$PG_DIR/data" -U postgres --auth=scram-sha-256 \
    --pwfile="$PG_DIR/pwfile" -E UTF8 --locale=C.UTF-8 > "$RUN/initdb.log" 2>&1 ||
    { cat "$RUN/initdb.log" >&2; exit 1; }
rm -f "$PG_DIR/pwfile"
"${as_pg[@]}" "$PGBIN/postgres" -D "$PG_DIR/data" -p "$PG_PORT" -k "$PG_DIR" \
    -c listen_addresses=127.0.0.1 -c password_encryption=scram-sha-256 \
    > "$RUN/postgres.log" 2>&1 &
PIDS+=($!)
for _ in $(seq 100); do
    "$PGBIN/pg_isready" -q -h 127.0.0.1 -p "$PG_PORT" && break
    sleep 0.1
done
# The superuser makes the nodes' role (no superuser, no roles or databases of its own making) and
# its database. The statements go on standard input, not on a command line.
printf '127.0.0.1:%s:*:postgres:%s\n' "$PG_PORT" "$PG_SUPER_PASSWORD" > "$RUN/pgpass"
PGPASSFILE="$RUN/pgpass" "$PGBIN/psql" -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$PG_PORT" \
    -U postgres -d postgres > "$RUN/psql.log" 2>&1 <<SQL || { cat "$RUN/psql.log" >&2; exit 1; }
CREATE ROLE vornex LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE PASSWORD '$PG_PASSWORD';
CREATE DATABASE vornex OWNER vornex;
SQL
DB="postgresql://vornex@127.0.0.1:$PG_PORT/vornex"

# Redis with its default user off: the nodes' ACL user, its password stored as its SHA-256. Its
# append-only file keeps the room traffic the nodes read from where they stopped over a restart
# of Redis (written at once, synced every second: a crash of the machine may lose the last one).
{
    printf 'port %s\nbind 127.0.0.1\nsave ""\nappendonly yes\nappendfsync everysec\ndir %s\nuser default off\n' \
        "$REDIS_PORT" "$RUN"
    printf '%s #%s\n' "$(grep '^user ' "$ROOT/demo/cluster/redis-acl.conf")" \
        "$(printf '%s' "$REDIS_PASSWORD" | sha256sum | cut -d' ' -f1)"
} > "$RUN/redis.conf"
redis-server "$RUN/redis.conf" > "$RUN/redis.log" 2>&1 &
PIDS+=($!)
REDIS="redis://vornex@127.0.0.1:$REDIS_PORT"

# The first node makes the schema and the demo data; the others join it. Each node has a folder
# of its own for its settings (with the passwords), its log (Log.txt) and its published files.
start_node() { # number, extra options...
    local n=$1; shift
    mkdir -p "$RUN/node$n"
    printf '[Http]\r\nRoot=ftproot\r\n[Database]\r\nPassword=%s\r\n[Cluster]\r\nPassword=%s\r\n' \
        "$PG_PASSWORD" "$REDIS_PASSWORD" > "$RUN/node$n/node.ini"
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
  database      $DB  (data in $PG_DIR)
  Redis         $REDIS
  passwords     the nodes': in node1/node.ini; PostgreSQL's superuser "postgres": in $RUN/pgpass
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
