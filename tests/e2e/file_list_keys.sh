#!/usr/bin/env bash
# Fills the list with 200 sample paths through the real program on the X server,
# clicks the first row and drives Page Down, End, Up and Delete with X key events.
# Row 199 has the only long name: it must come into view with End, and Delete must
# remove it, the row the user sees selected. Screenshots of the main window before
# and after Delete are kept.
# Usage: file_list_keys.sh PROGRAM ARTIFACT_FOLDER. Exit code 77 means skipped.
set -euo pipefail
program=$1
artifacts=$2

# shellcheck source=session.sh
source "$(dirname "$0")/session.sh"

mkdir -p "$work/program/Samples"
cp "$program" "$work/program/"
for n in $(seq -w 1 200); do
  name=b$n.xlsx
  [ "$n" = 199 ] && name=b199-WWWWWWWWWWWWWWWWWWWW.xlsx
  : > "$work/program/Samples/$name"
done

start_program_copy
main_window_shown || skip "the first window is not the main window (no spreadsheet back-end in this build)"
load_samples

mkdir -p "$artifacts"
shot() { import -window "$main" "PNG24:$artifacts/$1"; }
# The list's rows: ListView1 at (8,8), 520x163, under its column header.
rows_area="500x128+10+32"
# Where only the long name reaches: short paths end well before it.
far_right="100x128+380+32"
count() {  # pixels of a kind in an area of a screenshot
  local file=$1 area=$2 kind=$3
  case $kind in
    dark) convert "$file" -crop "$area" +repage -colorspace Gray -threshold 40% -negate \
            -format '%[fx:round(mean*w*h)]' info: ;;
    highlight) convert "$file" -crop "$area" +repage -colorspace HSL -channel G -separate \
                 -threshold 50% -format '%[fx:round(mean*w*h)]' info: ;;
  esac
}

# The first row, then the keys; the keyboard goes to the window under the pointer.
xdotool mousemove --window "$main" 60 40 click 1
sleep 0.3
xdotool key Next
sleep 0.3
shot file-list-page-down.png
[ "$(count "$artifacts/file-list-page-down.png" "$rows_area" highlight)" -gt 0 ] \
  || fail "after Page Down the selected row is out of view"
xdotool key End
sleep 0.3
shot file-list-end.png
[ "$(count "$artifacts/file-list-end.png" "$rows_area" highlight)" -gt 0 ] \
  || fail "after End the selected row is out of view"
[ "$(count "$artifacts/file-list-end.png" "$far_right" dark)" -gt 0 ] \
  || fail "after End the last rows (with the long name) are not in view"
# Up selects the long-named row; after Delete, End selects the last row again, so
# the long name, were it still listed, would show in dark letters above it.
xdotool key Up Delete End
sleep 0.3
shot file-list-after-delete.png
[ "$(count "$artifacts/file-list-after-delete.png" "$far_right" dark)" -eq 0 ] \
  || fail "the long-named row is still listed after Delete"
[ "$(count "$artifacts/file-list-after-delete.png" "$rows_area" highlight)" -gt 0 ] \
  || fail "after Delete no selected row is in view"
kill -0 "$pid" || fail "the program ended on its own"
echo "PASS: End, Page Down and Delete on 200 rows; screenshots in $artifacts/file-list-*.png"
