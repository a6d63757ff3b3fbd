#!/usr/bin/env bash
# Runs a change over an .xlsx, an .xls and an .ods through the real program with the
# back-end chosen per workbook. With LibreOffice every workbook must open in its own
# window: the .xlsx in the built-in engine's, marked as changed, the others in
# LibreOffice Calc; a screenshot of each is kept. With LibreOffice hidden (the setting
# "Soffice" names a missing program) the older workbooks each get an error report and
# the .xlsx still opens changed.
# Usage: mixed_formats.sh PROGRAM SAMPLE_FOLDER ARTIFACT_FOLDER with|without.
# Exit code 77 means skipped.
set -euo pipefail
program=$1
samples=$2
artifacts=$3
office=$4

# shellcheck source=session.sh
source "$(dirname "$0")/session.sh"
command -v soffice >/dev/null || skip "LibreOffice is not installed (it makes the .xls and .ods fixtures)"

# Offices the program started on profiles in this test's home belong to the test.
end_offices() {
  local pids
  pids=$(pgrep -f -- "-env:UserInstallation=file://$work/" || true)
  [ -z "$pids" ] || kill $pids 2>/dev/null || true
}
trap 'end_offices; cleanup' EXIT

# The sample list: one workbook in each format, the older two converted from the first.
mkdir -p "$work/program/Samples" "$work/convert"
cp "$program" "$work/program/"
cp "$samples/AccountNumbers.xlsx" "$work/program/Samples/Accounts.xlsx"
cp "$samples/PostalCodes.xlsx" "$work/convert/Postal.xlsx"
cp "$samples/ProductCodes.xlsx" "$work/convert/Products.xlsx"
soffice -env:UserInstallation="file://$work/convert-profile" --headless --convert-to xls \
  --outdir "$work/program/Samples" "$work/convert/Postal.xlsx" >/dev/null 2>&1
soffice -env:UserInstallation="file://$work/convert-profile" --headless --convert-to ods \
  --outdir "$work/program/Samples" "$work/convert/Products.xlsx" >/dev/null 2>&1
[ "$(ls "$work/program/Samples" | wc -l)" -eq 3 ] || fail "the .xls and .ods fixtures were not made"

settings=$XDG_CONFIG_HOME/Orvandel/Orvandel.ini
mkdir -p "$(dirname "$settings")"
{
  echo "[Padwell]"
  echo "Backend=auto"
  [ "$office" = with ] || echo "Soffice=$work/no-libreoffice/soffice"
} >"$settings"

reports() { xdotool search --onlyvisible --name '^Application Error$' 2>/dev/null || true; }
xlsx() { xdotool search --onlyvisible --name 'Accounts\.xlsx' 2>/dev/null || true; }
xls() { xdotool search --onlyvisible --name 'Postal\.xls( |$)' 2>/dev/null || true; }
ods() { xdotool search --onlyvisible --name 'Products\.ods' 2>/dev/null || true; }

# A LibreOffice of this user that is none of Padwell's (another program's conversion,
# say) would bring up the "may be open" warning before the count prompt. Such offices
# are short-lived: wait for them to end.
foreign_offices() { pgrep -u "$(id -u)" -f 'soffice\.bin' | while read -r p; do
  tr '\0' ' ' <"/proc/$p/cmdline" 2>/dev/null | grep -qv 'pipe,name=padwell-calc-' && echo "$p"; done || true; }
for _ in $(seq 600); do
  [ -z "$(foreign_offices)" ] && break
  sleep 0.1
done
[ -z "$(foreign_offices)" ] || skip "another LibreOffice of this user keeps running"

start_program_copy
main_window_shown || fail "the first window is not the main window: a missing LibreOffice must not stop the start-up"
load_samples

# "Start Changing": add 2 leading zeros to every cell of each workbook.
start_changing 2

mkdir -p "$artifacts"
if [ "$office" = with ]; then
  # Offices take a while to start on a loaded machine: up to a minute for each.
  lists xls 1 600 || fail "no LibreOffice window for Postal.xls"
  lists ods 1 600 || fail "no LibreOffice window for Products.ods"
  wait_for xlsx 1
  wait_for boxes 2
  [ -z "$(reports)" ] || fail "an error report was shown"
  keys_to "$(newest_box)" key Return
  wait_for boxes 1
  shoot "$(xls)" mixed-formats-xls.png
  shoot "$(ods)" mixed-formats-ods.png
else
  # One report for each older workbook, answered as it comes; then "Done.".
  for n in 1 2; do
    wait_for reports 1
    report=$(reports)
    keys_to "$report" key Return
    # The next report may follow at once: wait for this one to go.
    gone=""
    for _ in $(seq 100); do
      reports | grep -qx "$report" || { gone=yes; break; }
      sleep 0.1
    done
    [ -n "$gone" ] || fail "report $n did not close"
  done
  wait_for xlsx 1
  wait_for boxes 2
  keys_to "$(newest_box)" key Return
  wait_for boxes 1
  [ -z "$(xls)$(ods)" ] || fail "an older workbook opened although LibreOffice is hidden"
fi

title=$(xdotool getwindowname "$(xlsx)")
case $title in
  *"changed, not saved"*) ;;
  *) fail "workbook window \"$title\" is not marked as changed and unsaved" ;;
esac
shoot "$(xlsx)" "mixed-formats-xlsx-$office-libreoffice.png"
kill -0 "$pid" || fail "the program ended on its own"
echo "PASS ($office LibreOffice): $( (xlsx; xls; ods) | xargs -n1 xdotool getwindowname | tr '\n' ';')"
