#!/usr/bin/env bash
# Runs a change over two sample workbooks through the real program on the X server:
# "Load Sample/Example Files" (answering No to opening the folder), "Start Changing"
# with 2 leading zeros, "Done." Then two workbook windows must be open, marked as
# changed and unsaved; a screenshot of one is kept.
# Usage: workbook_windows.sh PROGRAM SAMPLE_FOLDER ARTIFACT_FOLDER. Exit code 77 means skipped.
set -euo pipefail
program=$1
samples=$2
artifacts=$3

# shellcheck source=session.sh
source "$(dirname "$0")/session.sh"

# The program finds its samples beside itself: give a copy of it a Samples folder
# holding exactly two workbooks.
mkdir -p "$work/program/Samples"
cp "$program" "$work/program/"
ls "$samples"/*.xlsx | head -2 | while read -r book; do cp "$book" "$work/program/Samples/"; done
[ "$(ls "$work/program/Samples" | wc -l)" -eq 2 ] || fail "fewer than two sample workbooks in $samples"

boxes() { xdotool search --onlyvisible --name '^Padwell$' 2>/dev/null || true; }
books() { xdotool search --onlyvisible --name '\.xlsx' 2>/dev/null || true; }
newest_box() { boxes | grep -vx "$main" | tail -1; }
# There is no window manager: the keyboard goes to the window under the pointer.
keys_to() {
  local window=$1
  shift
  xdotool mousemove --window "$window" 5 5
  xdotool "$@"
}

"$work/program/$(basename "$program")" & pid=$!
main=$(timeout 30 xdotool search --sync --onlyvisible --name '^Padwell$' | head -1) \
  || fail "no window titled Padwell appeared"
[ "$(xdotool getwindowgeometry "$main" | sed -n 's/.*Geometry: //p')" = "536x411" ] \
  || skip "the first window is not the main window (no spreadsheet back-end in this build)"

# PushButton3 "Load Sample/Example Files", then No (Escape) to opening the folder.
# On a loaded machine the first click can reach a window that is mapped but not yet
# taking input; until its question is up, the click is harmless to repeat.
for _ in 1 2 3; do
  xdotool mousemove --window "$main" 400 225 click 1
  lists boxes 2 100 && break
done
wait_for boxes 2
keys_to "$(newest_box)" key Escape
wait_for boxes 1

# PushButton2 "Start Changing" with the default choices (add leading zeros, entire
# workbook): the count prompt, then "Done." once both workbooks are changed.
xdotool mousemove --window "$main" 268 389 click 1
wait_for boxes 2
keys_to "$(newest_box)" type 2
keys_to "$(newest_box)" key Return
wait_for books 2
wait_for boxes 2
keys_to "$(newest_box)" key Return
wait_for boxes 1

for window in $(books); do
  title=$(xdotool getwindowname "$window")
  case $title in
    *"changed, not saved"*) ;;
    *) fail "workbook window \"$title\" is not marked as changed and unsaved" ;;
  esac
done

mkdir -p "$artifacts"
shot=$(books | tail -1)
xdotool windowraise "$shot"
# A window just raised may not have painted yet: take shots until one shows more than black.
for _ in $(seq 50); do
  import -window "$shot" "PNG24:$artifacts/workbook-window.png"
  [ "$(identify -format '%[fx:maxima]' "$artifacts/workbook-window.png")" != "0" ] && break
  sleep 0.1
done
[ "$(identify -format '%[fx:maxima]' "$artifacts/workbook-window.png")" != "0" ] || fail "the screenshot is black"
kill -0 "$pid" || fail "the program ended on its own"
echo "PASS: two workbook windows ($(books | xargs -n1 xdotool getwindowname | tr '\n' ';')), screenshot in $artifacts/workbook-window.png"
