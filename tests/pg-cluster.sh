#!/usr/bin/env bash
# A private PostgreSQL cluster for the test suite, on 127.0.0.1 with a port of
# its own, in a temporary folder, owned by the system user "postgres".
#
#   tests/pg-cluster.sh start DIR   creates and starts the cluster in DIR and
#                                   prints the database URL for the tests
#   tests/pg-cluster.sh stop DIR    stops it and removes DIR
#
# The cluster trusts connections from 127.0.0.1 only, keeps no data safe
# (fsync=off) and is meant to live for one test run.
set -euo pipefail

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$bindir/initdb" ] || { echo "pg-cluster: PostgreSQL server programs not found" >&2; exit 1; }

as_postgres() {
    if [ "$(id -un)" = postgres ]; then
        "$@"
    elif [ "$(id -u)" -eq 0 ]; then
        runuser -u postgres -- "$@"
    else
        sudo -u postgres -- "$@"
    fi
}

free_port() {
    local port
    for port in $(seq 55432 55532); do
        if ! (exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null; then
            echo "$port"
            return 0
        fi
    done
    echo "pg-cluster: no free port in 55432-55532" >&2
    return 1
}

case "${1:-}" in
start)
    dir=${2:?usage: $0 start DIR}
    mkdir -p "$dir"
    chown postgres "$dir" 2>/dev/null || true
    chmod 700 "$dir"
    port=$(free_port)
    as_postgres "$bindir/initdb" -D "$dir/data" -U postgres --auth=trust \
        --encoding=UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 \
        || { cat "$dir/initdb.log" >&2; exit 1; }
    as_postgres "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
        -o "-c listen_addresses=127.0.0.1 -p $port -k $dir -c fsync=off \
            -c synchronous_commit=off -c full_page_writes=off -c max_connections=60" \
        start >/dev/null || { cat "$dir/server.log" >&2; exit 1; }
    as_postgres "$bindir/psql" -h 127.0.0.1 -p "$port" -U postgres -d postgres -qAt \
        -c "CREATE ROLE quillon LOGIN" -c "CREATE DATABASE quillon_test OWNER quillon" >/dev/null
    echo "$port" >"$dir/port"
    echo "postgresql://quillon@127.0.0.1:$port/quillon_test"
    ;;
stop)
    dir=${2:?usage: $0 stop DIR}
    if [ -d "$dir/data" ]; then
        as_postgres "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$dir"
    ;;
*)
    echo "usage: $0 start|stop DIR" >&2
    exit 2
    ;;
esac
