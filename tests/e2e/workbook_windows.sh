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

start_program_copy
main_window_shown || skip "the first window is not the main window (no spreadsheet back-end in this build)"
load_samples

# "Start Changing" with the default choices (add leading zeros, entire workbook): the
# count prompt, then "Done." once both workbooks are changed.
start_changing 2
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
shoot "$(books | tail -1)" workbook-window.png
kill -0 "$pid" || fail "the program ended on its own"
echo "PASS: two workbook windows ($(books | xargs -n1 xdotool getwindowname | tr '\n' ';')), screenshot in $artifacts/workbook-window.png"
