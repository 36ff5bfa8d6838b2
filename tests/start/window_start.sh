#!/bin/bash
# A window run (SDL's dummy video and audio drivers, no screen needed) opens
# SDL and its mixer when it starts, and libcurl before it asks the network
# anything (opening it on a frame stalls that frame), plays a short script
# in real time and takes the screen's size from SDL's display (the dummy
# display is 1024 x 768), while a headless run keeps the stage's.
#   window_start.sh GAME WORK_DIR
set -u
game=$1 work=$2
rm -rf "$work"
mkdir -p "$work"
printf 'wait 1 s\n' > "$work/short.autopilot"
# The loader's lines go to the game's log, in order with the game's own.
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy LD_DEBUG=libs \
  "$game" --windowed --script "$work/short.autopilot" --data-dir "$work/data" > "$work/game.log" 2>&1 ||
  { echo "FAILED: the game ended with $?"; tail -n 20 "$work/game.log"; exit 1; }
failed=0
grep -q "calling init:.*libSDL2-" "$work/game.log" || { echo "FAILED: SDL was not loaded"; failed=1; }
grep -q "calling init:.*libSDL2_mixer" "$work/game.log" || { echo "FAILED: the mixer was not loaded"; failed=1; }
curl=$(grep -n -m1 "calling init:.*libcurl" "$work/game.log" | cut -d: -f1)
asked=$(grep -n -m1 "^\[Web\] GET" "$work/game.log" | cut -d: -f1)
if [ -z "$curl" ] || [ -z "$asked" ] || [ "$curl" -gt "$asked" ]; then
  echo "FAILED: libcurl was not opened before the first request (loaded at line ${curl:-none}, first request at line ${asked:-none})"
  failed=1
fi
grep -q "^\[Device\] .*, screen 1024 x 768$" "$work/game.log" ||
  { echo "FAILED: the screen's size did not come from SDL:"; grep "^\[Device\]" "$work/game.log"; failed=1; }
if grep -E "SDL cannot be loaded|lacks SDL_|audio unavailable|cannot open the mixer" "$work/game.log"; then
  echo "FAILED: SDL or its mixer did not start"
  failed=1
fi
[ $failed = 0 ] && echo "a window run opened SDL, its mixer and libcurl and read the display"
exit $failed
