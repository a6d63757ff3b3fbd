# Sourced by the end-to-end scripts: skips without an X display or the X tools,
# gives the program a home and settings folder of its own, and ends the program and
# removes that folder on exit. The script sets `program` and `artifacts` from its
# arguments, and `pid` once it has started the program.
# Then the steps the scripts share: starting a copy of the program, loading the
# samples, starting a change, answering boxes and keeping screenshots.
skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*"; exit 1; }
[ -n "${DISPLAY:-}" ] || skip "no X display; run the tests under xvfb-run (scripts/test.sh)"
for tool in xdotool import identify; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/deps.sh installs it)"
done

work=$(mktemp -d)
pid=""
cleanup() {
  if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
export HOME=$work XDG_CONFIG_HOME=$work/config
unset QT_QPA_PLATFORM

# True once `$1` lists exactly $2 windows, polling for up to $3 tenths of a second.
lists() {
  for _ in $(seq "$3"); do
    [ "$($1 | wc -l)" -eq "$2" ] && return 0
    sleep 0.1
  done
  return 1
}
# Fails the test unless `$1` comes to list exactly $2 windows within 30 seconds.
wait_for() {
  lists "$1" "$2" 300 || fail "expected $2 window(s) from $1, found $($1 | wc -l)"
}

# Every window of the program is titled "Padwell": the main window and its message
# boxes. `main` is the main window once the script has found it.
boxes() { xdotool search --onlyvisible --name '^Padwell$' 2>/dev/null || true; }
newest_box() { boxes | grep -vx "$main" | tail -1; }
# A workbook window is titled with its file's name, then " - Padwell".
books() { xdotool search --onlyvisible --name ' - Padwell$' 2>/dev/null || true; }
# There is no window manager: the keyboard goes to the window the program last gave
# the focus (a box or window it showed), or with none to the window under the pointer.
# Keys for a window give it the focus first, in the same connection, so in order.
keys_to() {
  local window=$1
  shift
  xdotool mousemove --window "$window" 5 5 windowfocus "$window" "$@"
}

# Starts the copy of the program in $work/program, which finds its samples in the
# Samples folder beside it; sets `pid` and `main`, the first window it shows.
start_program_copy() {
  "$work/program/$(basename "$program")" & pid=$!
  main=$(timeout 30 xdotool search --sync --onlyvisible --name '^Padwell$' | head -1) \
    || fail "no window titled Padwell appeared"
}
# True when `main` has the main window's size (a missing back-end shows a box instead).
main_window_shown() {
  [ "$(xdotool getwindowgeometry "$main" | sed -n 's/.*Geometry: //p')" = "536x411" ]
}

# PushButton3 "Load Sample/Example Files", then No (Escape) to opening the folder.
# On a loaded machine the first click can reach a window that is mapped but not yet
# taking input; until its question is up, the click is harmless to repeat.
load_samples() {
  for _ in 1 2 3; do
    xdotool mousemove --window "$main" 400 225 click 1
    lists boxes 2 100 && break
  done
  wait_for boxes 2
  keys_to "$(newest_box)" key Escape
  wait_for boxes 1
}

# PushButton2 "Start Changing" with the choices as they are, answering the count
# prompt with $1.
start_changing() {
  xdotool mousemove --window "$main" 268 389 click 1
  wait_for boxes 2
  keys_to "$(newest_box)" type "$1"
  keys_to "$(newest_box)" key Return
}

# Keeps a screenshot of window $1 as $artifacts/$2. A window just raised may not have
# painted yet, or may still show what lay over it a moment ago: shots are taken until
# two in a row, half a second apart, agree and show more than black.
shoot() {
  local window=$1 file=$artifacts/$2
  xdotool windowraise "$window"
  for _ in $(seq 40); do
    import -window "$window" "PNG24:$file"
    sleep 0.5
    import -window "$window" "PNG24:$file.next"
    if cmp -s "$file" "$file.next" && [ "$(identify -format '%[fx:maxima]' "$file")" != "0" ]; then
      rm -f "$file.next"
      return 0
    fi
  done
  rm -f "$file.next"
  fail "the screenshot $file did not settle into a painted window"
}
