#!/usr/bin/env bash
# Starts or stops the publisher stand-in for the consent scripts:
#   stub.sh start STUB_BINARY DATA_DIR LOG PORT PIDFILE
#   stub.sh stop PIDFILE
set -euo pipefail
case "$1" in
  start)
    bin=$2 data=$3 log=$4 port=$5 pidfile=$6
    out="$pidfile.out"
    "$bin" --port "$port" --data "$data" --log "$log" > "$out" 2>&1 &
    echo $! > "$pidfile"
    for _ in $(seq 1 100); do
      grep -q "listening" "$out" && exit 0
      sleep 0.05
    done
    echo "the stand-in did not start:" >&2
    cat "$out" >&2
    exit 1
    ;;
  stop)
    pidfile=$2
    [ -f "$pidfile" ] && kill "$(cat "$pidfile")" 2>/dev/null || true
    rm -f "$pidfile"
    ;;
esac
