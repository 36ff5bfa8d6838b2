#!/usr/bin/env bash
# Plays one promotion script against a stand-in of its own:
#   run.sh STUB_BINARY DATA_DIR GAME SCRIPT OUT_DIR
# The stand-in is started on a free port with the script's companions when
# they exist: NAME.faults.json (faults from the start, beside the consent
# fault that lets the game's built-in consent flow run at once) and
# NAME.promotion.json (the promotion service's answers). Its request log is
# OUT_DIR/stub.jsonl. The game's data folder is fresh: every run is a first
# start, unless NAME.seed names a script of this folder to play first: its
# data folder is where this one starts.
# After the game, NAME.stub-expect (when there) is checked against the
# stand-in's log by check_requests.py.
set -euo pipefail
stub=$1 data=$2 game=$3 script=$4 out=$5
dir=$(dirname "$script")
name=$(basename "$script" .autopilot)
mkdir -p "$out"
rm -rf "$out/data" "$out/shots"
if [ -f "$dir/$name.seed" ]; then
  from=$(tr -d '[:space:]' < "$dir/$name.seed")
  bash "$0" "$stub" "$data" "$game" "$dir/$from.autopilot" "$out/seed" > "$out/seed.log" 2>&1 || {
    echo "the seed run $from failed:" >&2
    tail -n 20 "$out/seed.log" >&2
    exit 1
  }
  cp -r "$out/seed/data" "$out/data"
fi

faults="$out/faults.json"
python3 - "$dir/$name.faults.json" "$faults" <<'PY'
import json, os, sys
table = {"consent/definitions": {"status": 500}}
if os.path.exists(sys.argv[1]):
    table.update(json.load(open(sys.argv[1])))
json.dump({k: v for k, v in table.items() if v is not None}, open(sys.argv[2], "w"))
PY
# The game plays the faults' waits on its virtual clock: no real time passes for them.
args=(--port 0 --data "$data" --log "$out/stub.jsonl" --faults "$faults" --virtual-waits)
[ -f "$dir/$name.promotion.json" ] && args+=(--promotion "$dir/$name.promotion.json")
: > "$out/stub.jsonl"
# No line of an earlier run may be read as this stand-in's port.
rm -f "$out/stub.out" "$out/game.log" "$out/requests.jsonl"
"$stub" "${args[@]}" > "$out/stub.out" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true; wait $pid 2>/dev/null || true' EXIT
port=""
for _ in $(seq 1 100); do
  port=$(sed -n 's/^listening 127.0.0.1:\([0-9]*\)$/\1/p' "$out/stub.out")
  [ -n "$port" ] && break
  sleep 0.05
done
if [ -z "$port" ]; then
  echo "the stand-in did not start:" >&2
  cat "$out/stub.out" >&2
  exit 1
fi
export OVRILLA_PUBLISHER_BASE="http://127.0.0.1:$port"
export OVRILLA_PROMVISTA_BASE="http://127.0.0.1:$port/"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy OVRILLA_TASK_SEED=7
# A line "# game options: ..." in the script adds options to the game's command line.
read -r -a options <<< "$(sed -n 's/^# game options://p' "$script" | head -1)"
"$game" --headless --script "$script" --screenshots "$out/shots" --data-dir "$out/data" \
  --request-log "$out/requests.jsonl" --log "$out/game.log" "${options[@]}"
if [ -f "$dir/$name.stub-expect" ]; then
  python3 "$dir/check_requests.py" "$dir/$name.stub-expect" "$out/stub.jsonl"
fi
