#!/bin/bash
# Plays desktop_save.autopilot, then desktop_save_again.autopilot on the same
# data folder, and checks the JPEG files the Pictures folder received: each
# decodes to the screen without its buttons, full size; the counter goes on
# across runs; a file already there is never replaced.
#
#   desktop_save.sh GAME PICTURE_CHECK SOURCE_DIR WORK_DIR
set -u
game=$1 check=$2 src=$3 work=$4
rm -rf "$work"
mkdir -p "$work/home"
export HOME="$work/home" XDG_PICTURES_DIR="$work/home/never-used" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
pics="$work/data/private/Pictures"
failed=0
fail() { echo "FAILED: $*"; failed=1; }

"$game" --headless --script "$src/tests/gallery/desktop_save.autopilot" \
  --screenshots "$work/shots" --data-dir "$work/data" || fail "the first script"
for n in 1 2; do
  [ -f "$pics/Ovrilla_$n.jpg" ] || fail "no Ovrilla_$n.jpg in $pics"
  "$check" "$pics/Ovrilla_$n.jpg" "$work/shots/final.png" --png "$work/shots/saved-$n.png" ||
    fail "Ovrilla_$n.jpg is not the final picture"
done
# The comparison tells pictures apart: the screen with its buttons is not the saved picture.
"$check" "$pics/Ovrilla_1.jpg" "$work/shots/end.png" >/dev/null && fail "the check cannot tell the buttons apart"

echo "a picture kept from before" > "$pics/Ovrilla_3.jpg"
"$game" --headless --script "$src/tests/gallery/desktop_save_again.autopilot" \
  --screenshots "$work/shots-again" --data-dir "$work/data" || fail "the second script"
[ "$(cat "$pics/Ovrilla_3.jpg")" = "a picture kept from before" ] || fail "Ovrilla_3.jpg was replaced"
"$check" "$pics/Ovrilla_3-2.jpg" "$work/shots/final.png" || fail "Ovrilla_3-2.jpg is not the final picture"
[ -z "$(ls -A "$work/home")" ] || fail "the home folder was written to"
ls "$pics"
exit $failed
