#!/usr/bin/env bash
# Drives the real program with the mouse on the X server. In the main window: clicks,
# a double click, a right click and a row drag in a list of 31 files, the wheel over
# the list, and every option button, each stored as chosen. Then a change of "Block of
# specific cells" over a workbook with frozen panes: the block is dragged out with the
# mouse in the prompt; in the workbook window header edges are dragged, the wheel
# turns over the grid, each frozen strip and the scroll bars, the scroll bars' thumbs,
# tracks and arrows are clicked and dragged, and cells are clicked, dragged over,
# double-clicked and right-clicked. After each group the program must still run with
# its windows; the grid must scroll under each wheel turn and a header edge dragged on
# a sheet without panes must resize its column. Saved, the workbook must differ from
# the original in the dragged block alone, and keep its panes. Screenshots of each
# group are kept.
# Usage: mouse.sh PROGRAM ARTIFACT_FOLDER. Exit code 77 means skipped.
set -euo pipefail
# Absolute paths: the test works in its own folder.
program=$(realpath "$1")
artifacts=$(realpath -m "$2")

# shellcheck source=session.sh
source "$(dirname "$0")/session.sh"
need_openpyxl
here=$(realpath "$(dirname "$0")")
work_here
settings=$XDG_CONFIG_HOME/Orvandel/Orvandel.ini
mkdir -p "$artifacts"

"$python" "$here/frozen_workbook.py" "$work/frozen.xlsx"
program_copy "$work/frozen.xlsx"
# Empty files only fill the list; they are gone before anything is changed.
for n in $(seq -w 1 30); do : >"$work/program/Samples/list-$n.xlsx"; done

start_program_copy
main_window_shown || skip "the first window is not the main window (no spreadsheet back-end in this build)"
load_samples

# The main window. The list, ListView1 at (8,8), 520x163: its rows start under the
# column header, 14 pixels apart.
list_rows="500x128+10+32"
at_main() { xdotool mousemove --window "$main" "$@"; }
# Each check starts from a row chosen by a click.
at_main 60 40 click 1
before=$(settled_hash "$main" "$list_rows")
at_main 200 100 click --repeat 5 --delay 50 5
wait_change "$main" "$list_rows" "$before" "the wheel over the file list"
at_main 60 40 click --repeat 3 --delay 50 4
at_main 60 54 click 3
# A press on a row and a move over the rows below drags that row along the list.
at_main 60 40 click 1
before=$(settled_hash "$main" "$list_rows")
at_main 60 40 mousedown 1
for y in 50 60 70 80; do at_main 60 "$y"; sleep 0.05; done
xdotool mouseup 1
wait_change "$main" "$list_rows" "$before" "a row drag in the file list"
# A double click on the chosen row removes it.
at_main 60 68 click 1
before=$(settled_hash "$main" "$list_rows")
at_main 60 68 click --repeat 2 --delay 80 1
wait_change "$main" "$list_rows" "$before" "a double click in the file list"
still_running 0 "the clicks, the wheel and the drag in the file list"
shoot "$main" mouse-file-list.png

# Frame1 at (8,243) and Frame2 at (8,319), each button 20 pixels below its frame's top
# (23 more for the second row of operations); the value each click must store.
choose() {
  at_main "$1" "$2" click 1
  for _ in $(seq 50); do
    grep -qx "$3" "$settings" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "the click at ($1,$2) did not store $3: $(grep -E '^(Option|Type)=' "$settings" | tr '\n' ' ')"
}
choose 200 271 Option=2
choose 200 294 Option=4
choose 30 294 Option=3
choose 30 271 Option=1
choose 160 347 Type=2
choose 30 347 Type=1
choose 270 347 Type=3
still_running 0 "the option buttons"
shoot "$main" mouse-options.png

# "Clear List" (PushButton7), then the samples again: only the workbook is left.
at_main 136 224 click 1
rm "$work/program/Samples"/list-*.xlsx
load_samples

# "Block of specific cells" asks for the block in the workbook's window, with a bar
# over the grid. Its column A and rows 1-2 are frozen; columns are 84 pixels wide and
# rows 20 high, the row headers 31 wide. With the bar shown the column header lies at
# y 55; the drag goes from C5 to D8.
# The window shows first, then hides and shows again with the bar: the block is
# chosen once the bar's shade lies left of its prompt.
start_changing 2
prompt_up() {
  book=$(books)
  [ -n "$book" ] && import -window "$book" "PNG24:$work/window.png" 2>/dev/null &&
    [ "$(convert "$work/window.png" -format '%[pixel:p{3,40}]' info:)" = "srgb(222,235,250)" ]
}
for _ in $(seq 300); do
  prompt_up && break
  running "starting the change"
  sleep 0.1
done
prompt_up || fail "no block prompt in the workbook's window"
at_book() { xdotool mousemove --window "$book" "$@"; }
shoot "$book" mouse-block-prompt.png
at_book 240 164 mousedown 1
for y in 180 200 224; do at_book 324 "$y"; sleep 0.05; done
xdotool mouseup 1
shoot "$book" mouse-block-dragged.png
# The bar's OK button, right of the address, 140 pixels from the window's right edge.
width=$(xdotool getwindowgeometry "$book" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')
height=$(xdotool getwindowgeometry "$book" | sed -n 's/.*Geometry: [0-9]*x\([0-9]*\).*/\1/p')
at_book $((width - 140)) 36 click 1
wait_for boxes 2
keys_to "$(newest_box)" key Return
wait_for boxes 1
still_running 1 "choosing the block with the mouse"

# Without the bar the column header lies at y 20, row 1 at y 38, column A at x 31; the
# sheet tabs lie 42 pixels above the window's bottom. On sheet "Frozen" the edges
# dragged (C|D, below row 4, A|B) lie on the frozen strips' headers, which lie over the
# grid's: the program only has to bear them. On sheet "Plain", without panes, the edge
# of column A dragged 60 pixels right must move the header.
header="900x16+120+21"
tabs=$((height - 42))
drag() {
  at_book "$1" "$2" mousedown 1
  for step in 1 2 3 4; do
    at_book $(($1 + ($3 - $1) * step / 4)) $(($2 + ($4 - $2) * step / 4))
    sleep 0.05
  done
  xdotool mouseup 1
}
xdotool windowraise "$book"
drag 282 28 342 28
drag 15 117 15 140
drag 114 28 150 28
at_book 90 "$tabs" click 1
before=$(settled_hash "$book" "$header")
drag 114 28 174 28
wait_change "$book" "$header" "$before" "dragging the edge of column A"
shoot "$book" mouse-resized.png
at_book 32 "$tabs" click 1
still_running 1 "dragging header edges"

# The wheel, down and up, over the free grid, the top strip (rows 1-2), the left
# strip (column A) and the corner: each must scroll the free part of the grid.
grid="700x300+130+160"
for place in "500 300 grid" "500 60 top-strip" "70 300 left-strip" "70 50 corner"; do
  read -r x y name <<<"$place"
  for button in 5 4; do
    before=$(settled_hash "$book" "$grid")
    at_book "$x" "$y" click --repeat 3 --delay 50 "$button"
    wait_change "$book" "$grid" "$before" "wheel button $button over the $name"
  done
  still_running 1 "the wheel over the $name"
done
# Sideways over the grid; then over each scroll bar.
before=$(settled_hash "$book" "$grid")
at_book 500 300 click --repeat 3 --delay 50 7
wait_change "$book" "$grid" "$before" "the sideways wheel over the grid"
at_book 500 300 click --repeat 3 --delay 50 6
at_book $((width - 8)) 300 click --repeat 3 --delay 50 5
at_book 500 $((height - 62)) click --repeat 3 --delay 50 5
still_running 1 "the wheel over the grid, the strips and the scroll bars"
shoot "$book" mouse-wheel.png

# The scroll bars: the vertical one right of the grid from the header's top, the
# horizontal one under it, each with an arrow at either end. A drag from just past
# the first arrow moves the thumb or pages along the track; either scrolls.
vertical=$((width - 8))
horizontal=$((height - 62))
before=$(settled_hash "$book" "$grid")
drag "$vertical" 44 "$vertical" 400
wait_change "$book" "$grid" "$before" "a drag along the vertical scroll bar"
before=$(settled_hash "$book" "$grid")
drag 30 "$horizontal" 600 "$horizontal"
wait_change "$book" "$grid" "$before" "a drag along the horizontal scroll bar"
at_book "$vertical" 300 click 1
at_book "$vertical" $((height - 85)) click --repeat 3 --delay 80 1
at_book "$vertical" 28 click --repeat 2 --delay 80 1
at_book 400 "$horizontal" click 1
at_book $((width - 25)) "$horizontal" click --repeat 3 --delay 80 1
at_book 8 "$horizontal" click 1
still_running 1 "clicks and drags on the scroll bars"
shoot "$book" mouse-scroll-bars.png

# Cells: a click, drags within the grid, from the left strip into it and past the
# grid's bottom (which scrolls while held), Shift and Ctrl clicks, a double click and
# a right click. None of this changes a cell.
at_book 300 200 click 1
drag 300 200 500 350
drag 70 250 400 300
at_book 400 300 mousedown 1
at_book 400 $((height - 50))
sleep 0.5
xdotool mouseup 1
at_book 450 250 keydown shift click 1 keyup shift
at_book 600 400 keydown ctrl click 1 keyup ctrl
at_book 350 220 click --repeat 2 --delay 80 1
at_book 350 240 click 3
at_book 70 60 click --repeat 2 --delay 80 1
still_running 1 "clicks, drags, double and right clicks on cells"
shoot "$book" mouse-cells.png

# Saved with Ctrl+S, the window is no longer marked as changed.
keys_to "$book" key ctrl+s
for _ in $(seq 300); do
  case $(xdotool getwindowname "$book") in *"changed, not saved"*) sleep 0.1 ;; *) break ;; esac
done
case $(xdotool getwindowname "$book") in
  *"changed, not saved"*) fail "Ctrl+S did not save the workbook" ;;
esac
still_running 1 "saving"

"$python" - "$work/frozen.xlsx" "$work/program/Samples/frozen.xlsx" <<'PY' || fail "the saved workbook is not the original with the dragged block changed"
import sys
import openpyxl
original = openpyxl.load_workbook(sys.argv[1])
saved = openpyxl.load_workbook(sys.argv[2])
block = {"Frozen!%s%d" % (c, r) for c in "CD" for r in range(5, 9)}
wrong = []
for sheet in original:
    for row in sheet.iter_rows():
        for cell in row:
            name = "%s!%s" % (sheet.title, cell.coordinate)
            now = saved[sheet.title][cell.coordinate].value
            expected = "00" + str(cell.value) if name in block else cell.value
            if now != expected:
                wrong.append("%s: %r, not %r" % (name, now, expected))
if saved["Frozen"].freeze_panes != "B3":
    wrong.append("frozen panes at %r, not B3" % saved["Frozen"].freeze_panes)
if wrong:
    print("\n".join(wrong[:10]))
sys.exit(1 if wrong else 0)
PY
echo "PASS: the mouse in the file list, the option buttons, a block prompt and a workbook window with frozen panes; screenshots in $artifacts/mouse-*.png"
