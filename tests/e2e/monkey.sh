#!/usr/bin/env bash
# Random input ("monkey") for the real program on the X server: copies of the sample
# workbooks and of one with frozen panes are changed once, then monkey.py sends random
# keys, clicks, drags and wheel turns to every window the program shows for
# MONKEY_SECONDS (60), choosing by MONKEY_SEED (printed first; random unless given).
# Then the program must still run and come to rest with every box answered; each
# file still shown must save with Ctrl+S in one of its windows, and open in openpyxl;
# all of them must open, change and save again in the program. A failure keeps the
# log of actions, a screenshot and, for a program that crashed or stopped answering,
# a backtrace.
# Usage: monkey.sh PROGRAM SAMPLE_FOLDER ARTIFACT_FOLDER. Exit code 77 means skipped.
set -euo pipefail
# Absolute paths: the test works in its own folder.
program=$(realpath "$1")
samples=$(realpath "$2")
artifacts=$(realpath -m "$3")
seconds=${MONKEY_SECONDS:-60}
seed=${MONKEY_SEED:-$((RANDOM * 32768 + RANDOM))}
echo "monkey seed $seed for $seconds s; again with: MONKEY_SEED=$seed MONKEY_SECONDS=$seconds"

# shellcheck source=session.sh
source "$(dirname "$0")/session.sh"
need_openpyxl
here=$(realpath "$(dirname "$0")")
mkdir -p "$artifacts"
log=$artifacts/monkey-$seed.log
: >"$log"

# The samples' question "open the folder?" answered Yes would start the desktop's file
# manager: this one only notes the call. The program's file dialogs start in the work
# folder, where it runs.
mkdir -p "$work/bin"
printf '#!/bin/sh\necho "$@" >>"%s/opened"\n' "$work" >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
export PATH=$work/bin:$PATH
work_here

"$python" "$here/frozen_workbook.py" "$work/frozen.xlsx"
program_copy "$samples"/*.xlsx "$work/frozen.xlsx"
copies=$(ls "$work/program/Samples" | wc -l)

start_program_copy
main_window_shown || skip "the first window is not the main window (no spreadsheet back-end in this build)"

# Option1 "Add Leading Zeros" and Option3 "Entire workbook", then "Start Changing"
# with one zero, answering "Done.": a window for each copy.
change_all() {
  xdotool windowraise "$main"
  xdotool mousemove --window "$main" 30 271 click 1
  xdotool mousemove --window "$main" 30 347 click 1
  start_changing 1
  wait_for books "$1"
  wait_for boxes 2
  keys_to "$(newest_box)" key Return
  wait_for boxes 1
}
load_samples
change_all "$copies"
still_running "$copies" "the first change"
# When each file was last written: a window opened before a later write may not save.
stamp() { date -r "$1" +%s%N; }
declare -A written
for file in "$work/program/Samples"/*.xlsx; do written[$file]=$(stamp "$file"); done

# A failure shows the last actions; a program that no longer answers, where it is.
report() {
  echo "last actions (all in $log):"
  tail -15 "$log"
  import -window root "PNG24:$artifacts/monkey-$seed-screen.png" 2>/dev/null || true
}
backtrace() {
  if [ -n "$pid" ] && command -v gdb >/dev/null; then
    gdb -p "$pid" -batch -ex "thread apply all bt" >"$artifacts/monkey-$seed-backtrace.txt" 2>&1 || true
    echo "backtrace in $artifacts/monkey-$seed-backtrace.txt"
  fi
}

status=0
"$python" "$here/monkey.py" play "$pid" "$main" "$seconds" "$seed" "$log" || status=$?
if [ "$status" -ne 0 ]; then
  report
  running "the random input (seed $seed)"
  fail "the monkey stopped with code $status (seed $seed)"
fi
running "the random input (seed $seed)"
status=0
"$python" "$here/monkey.py" rest "$pid" "$main" "$log" || status=$?
if [ "$status" -ne 0 ]; then
  report
  running "bringing the program to rest (seed $seed)"
  backtrace
  fail "the program did not come to rest after the random input (seed $seed)"
fi

# Ctrl+S in window $1, which shows file $2, raised so that the keys reach it: 0 once
# the file is written and the window no longer marked as changed, 1 once a box
# refused the save (kept as a screenshot and answered).
save_window() {
  local book=$1 file=$2 was
  was=$(stamp "$file")
  xdotool windowraise "$book"
  keys_to "$book" key ctrl+s
  for _ in $(seq 150); do
    running "Ctrl+S (seed $seed)"
    if [ "$(boxes | wc -l)" -gt 1 ]; then
      shoot "$(newest_box)" "monkey-$seed-refused-$book.png"
      keys_to "$(newest_box)" key Return
      wait_for boxes 1
      return 1
    fi
    if [ "$(stamp "$file")" != "$was" ] && ! xdotool getwindowname "$book" | grep -q "changed, not saved"; then
      return 0
    fi
    sleep 0.2
  done
  report
  backtrace
  fail "Ctrl+S in \"$(xdotool getwindowname "$book")\" neither saved nor brought up a box (seed $seed)"
}
file_of() {
  local title
  title=$(xdotool getwindowname "$1")
  echo "$work/program/Samples/${title%%.xlsx*}.xlsx"
}

# Each file still shown is saved by one of its windows, the newest first. A window
# opened before another one saved the same file must refuse to save over it; a file
# no window wrote during the random input has no such window.
saved=" "
for book in $(books | sort -rn); do
  file=$(file_of "$book")
  [ -f "$file" ] || fail "window \"$(xdotool getwindowname "$book")\" shows no file of the test's"
  case $saved in *" $file "*) continue ;; esac
  if save_window "$book" "$file"; then
    saved="$saved$file "
  elif [ "$(stamp "$file")" = "${written[$file]}" ]; then
    fail "saving $(basename "$file") was refused, though nothing wrote it since it was opened (seed $seed)"
  fi
done
still_running "$(books | wc -l)" "saving the workbook windows (seed $seed)"
check_files() {
  for file in "$work/program/Samples"/*.xlsx; do
    "$python" -c 'import sys, openpyxl; openpyxl.load_workbook(sys.argv[1])' "$file" \
      || fail "openpyxl cannot open $(basename "$file") $1 (seed $seed)"
  done
}
check_files "as saved after the random input"

# "Clear List" and the samples again: every copy opens in the program again, changed,
# and saves.
before=$(books | wc -l)
xdotool windowraise "$main"
xdotool mousemove --window "$main" 136 224 click 1
load_samples
change_all $((before + copies))
for book in $(books | sort -rn | head -"$copies"); do
  save_window "$book" "$(file_of "$book")" || fail "the reopened $(basename "$(file_of "$book")") did not save (seed $seed)"
done
check_files "as saved again by the program"
still_running $((before + copies)) "opening and saving the workbooks again (seed $seed)"
echo "PASS: random input for $seconds s (seed $seed); saved, read by openpyxl, opened, changed and saved again: $copies workbooks; the log is $log"
