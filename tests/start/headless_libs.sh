#!/bin/bash
# A headless run up to the title, its music and effects included, loads no
# mixer library: its sounds are timed by their files' headers, never heard.
#   headless_libs.sh GAME WORK_DIR
set -u
game=$1 work=$2
rm -rf "$work"
mkdir -p "$work"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy LD_DEBUG=libs LD_DEBUG_OUTPUT="$work/loader" \
  "$game" --headless --frames 400 --sound-log "$work/sounds.jsonl" --data-dir "$work/data" > "$work/game.log" 2>&1 ||
  { echo "FAILED: the game ended with $?"; tail -n 20 "$work/game.log"; exit 1; }
grep -q '"event":"play"' "$work/sounds.jsonl" || { echo "FAILED: no sound was played"; exit 1; }
if grep -h "calling init:.*libSDL2_mixer" "$work"/loader.*; then
  echo "FAILED: the mixer library was loaded"
  exit 1
fi
echo "$(grep -c '"event":"play"' "$work/sounds.jsonl") sounds played; no mixer loaded"
