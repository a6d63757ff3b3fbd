#!/usr/bin/env bash
# Starts Padwell on the X server with a settings folder of its own, checks the main
# window's size, chooses "Remove Leading Zeros" and presses "Start Changing" through
# X events, checks the stored choice, and keeps a screenshot of the window.
# Usage: main_window.sh PROGRAM ARTIFACT_FOLDER. Exit code 77 means skipped.
set -euo pipefail
program=$1
artifacts=$2

# shellcheck source=session.sh
source "$(dirname "$0")/session.sh"
settings=$XDG_CONFIG_HOME/Orvandel/Orvandel.ini

# Every window of the program is titled "Padwell": the main window and its message boxes.
windows() { xdotool search --onlyvisible --name '^Padwell$' 2>/dev/null || true; }
size_of() { xdotool getwindowgeometry "$1" | sed -n 's/.*Geometry: //p'; }
# Answers a message box with its default button. There is no window manager, so the
# keyboard goes to the window under the pointer.
answer_box() {
  xdotool mousemove --window "$1" 5 5
  xdotool key Return
}

"$program" & pid=$!
main=$(timeout 30 xdotool search --sync --onlyvisible --name '^Padwell$' | head -1) \
  || fail "no window titled Padwell appeared"

if [ "$(size_of "$main")" != "536x411" ]; then
  # Without a spreadsheet back-end the start-up probe shows its message and ends the
  # program before the main window exists.
  answer_box "$(windows | head -1)"
  if timeout 10 tail --pid="$pid" -f /dev/null; then
    wait "$pid" || true
    pid=""
    skip "the start-up probe found no spreadsheet back-end and ended the program"
  fi
  fail "first window is $(size_of "$main"), not the 536x411 main window"
fi

# Option7 "Remove Leading Zeros": Frame1 at (8,243), the button at (16,43) inside it.
# PushButton2 "Start Changing" with an empty list answers with a message box. On a
# loaded machine the first clicks can reach a window that is mapped but not yet
# taking input; both clicks are harmless to repeat until the box is up.
for _ in 1 2 3; do
  xdotool mousemove --window "$main" 34 294 click 1
  xdotool mousemove --window "$main" 268 389 click 1
  lists windows 2 100 && break
done
wait_for windows 2
# Events are handled in order: the box being up means the choice has been stored.
grep -qx 'Option=3' "$settings" || fail "the settings file does not hold Option=3: $(cat "$settings" 2>/dev/null)"
if grep -q '^Type=' "$settings"; then fail "choosing an operation stored a scope"; fi
box=$(windows | grep -vx "$main" | head -1)
answer_box "$box"
wait_for windows 1

mkdir -p "$artifacts"
import -window "$main" "PNG24:$artifacts/main-window.png"
[ "$(identify -format '%wx%h' "$artifacts/main-window.png")" = "536x411" ] \
  || fail "the screenshot is not 536x411"
kill -0 "$pid" || fail "the program ended on its own"
echo "PASS: window 536x411, Option=3 stored, screenshot in $artifacts/main-window.png"
