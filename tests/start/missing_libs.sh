#!/bin/bash
# Where libcurl and SDL cannot be opened (here hidden behind empty files in a
# mount namespace of the test's own), the game says so once and goes on: a
# headless run whose requests go out plays on without network, a window run
# ends at once with the exit code for "no screen", neither crashes.
#   missing_libs.sh GAME WORK_DIR
# Skips (77) where the machine allows no private mount namespace.
set -u
game=$1 work=$2
if [ "${3:-}" != inside ]; then
  rm -rf "$work"
  mkdir -p "$work"
  unshare -m --propagation private true 2> /dev/null || { echo "no private mount namespace here: skipped"; exit 77; }
  exec unshare -m --propagation private bash "$0" "$game" "$work" inside
fi
for lib in libcurl.so.4 libSDL2-2.0.so.0; do
  path=$(ldconfig -p | awk -v lib="$lib" '$1 == lib { print $NF; exit }')
  [ -n "$path" ] && mount --bind /dev/null "$path" || { echo "cannot hide $lib: skipped"; exit 77; }
done
failed=0
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy OVRILLA_PUBLISHER_BASE=http://127.0.0.1:9 \
  OVRILLA_PROMVISTA_BASE=http://127.0.0.1:9/ \
  "$game" --headless --frames 200 --data-dir "$work/headless" > "$work/headless.log" 2>&1
status=$?
[ $status = 0 ] || { echo "FAILED: the headless run ended with $status"; tail -n 20 "$work/headless.log"; failed=1; }
[ "$(grep -c "^\[Web\] libcurl cannot be loaded (the game goes on without network)" "$work/headless.log")" = 1 ] ||
  { echo "FAILED: no single line about libcurl"; failed=1; }
grep -q "^\[Web\] GET http://127.0.0.1:9/.* failed: no network library$" "$work/headless.log" ||
  { echo "FAILED: no request failed for want of the network library"; failed=1; }
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$game" --windowed --frames 10 --data-dir "$work/window" \
  > "$work/window.log" 2>&1
status=$?
[ $status = 4 ] || { echo "FAILED: the window run ended with $status, not 4 (no screen)"; tail -n 20 "$work/window.log"; failed=1; }
grep -q "^\[runtime\] SDL cannot be loaded (no window, no sound device, no sensors)" "$work/window.log" ||
  { echo "FAILED: no line about SDL"; failed=1; }
[ $failed = 0 ] && echo "without libcurl and SDL: a headless run played on offline, a window run ended with 4"
exit $failed
