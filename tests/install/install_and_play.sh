#!/usr/bin/env bash
# Installs the game to a fresh prefix and plays one autopilot script with the
# installed program, which must take every file from the prefix:
#   install_and_play.sh BUILD_DIR SCRIPT
set -euo pipefail
build=$1 script=$2
prefix=$(mktemp -d "${TMPDIR:-/tmp}/ovrilla-install-XXXXXX")
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" > "$prefix.install.log"
rm -f "$prefix.install.log"
unset OVRILLA_ASSETS
cd "$prefix"
status=0
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$prefix/bin/ovrilla" --headless --script "$script" \
  --data-dir "$prefix/run" --log "$prefix/run.log" || status=$?
if ! grep -q "^\[assets\] game folder $prefix/bin/../share/ovrilla$" "$prefix/run.log"; then
  echo "the installed game did not take its files from $prefix:"
  grep "\[assets\]" "$prefix/run.log" || true
  exit 1
fi
if [ "$status" -ne 0 ]; then
  tail -20 "$prefix/run.log"
  exit "$status"
fi
echo "installed game played $(basename "$script") from $prefix"
