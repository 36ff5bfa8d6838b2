#!/bin/bash
# A headless run up to the title, its music and effects included, loads only
# what it uses: no SDL (no window, no events), no mixer library (its sounds
# are timed by their files' headers, never heard), no libcurl (its requests
# go to the publisher's real servers, which a headless run refuses before
# any network work) and no font configuration of the system's (texts use the
# game's own fonts; the system's file here is broken, so reading it would be
# reported).
#   headless_start.sh GAME WORK_DIR
set -u
game=$1 work=$2
rm -rf "$work"
mkdir -p "$work"
echo '<fontconfig><unclosed' > "$work/system-fonts.conf"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy LD_DEBUG=libs LD_DEBUG_OUTPUT="$work/loader" \
  FONTCONFIG_FILE="$work/system-fonts.conf" \
  "$game" --headless --frames 400 --sound-log "$work/sounds.jsonl" --data-dir "$work/data" > "$work/game.log" 2>&1 ||
  { echo "FAILED: the game ended with $?"; tail -n 20 "$work/game.log"; exit 1; }
failed=0
grep -q '"event":"play"' "$work/sounds.jsonl" || { echo "FAILED: no sound was played"; failed=1; }
if grep -h "calling init:.*libSDL2_mixer" "$work"/loader.*; then
  echo "FAILED: the mixer library was loaded"
  failed=1
fi
if grep -h "calling init:.*libSDL2-" "$work"/loader.*; then
  echo "FAILED: SDL was loaded"
  failed=1
fi
if grep -h "calling init:.*libcurl" "$work"/loader.*; then
  echo "FAILED: libcurl was loaded"
  failed=1
fi
grep -q "\[Web\] GET https://.* failed: headless runs reach only this machine" "$work/game.log" ||
  { echo "FAILED: no request to a real server was refused"; failed=1; }
if grep -i "fontconfig" "$work/game.log"; then
  echo "FAILED: the system's font configuration was read"
  failed=1
fi
[ $failed = 0 ] && echo "$(grep -c '"event":"play"' "$work/sounds.jsonl") sounds played; no SDL, no mixer, no libcurl, no system fonts"
exit $failed
