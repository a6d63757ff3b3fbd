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

# Runs the rest of the script in the work folder, where a program that crashes leaves
# its core for `running` to read; the paths the script was given must be absolute.
work_here() {
  cd "$work"
  ulimit -c unlimited 2>/dev/null || true
}

# The second reader of saved workbooks.
python=/usr/bin/python3
need_openpyxl() {
  "$python" -c 'import openpyxl' 2>/dev/null || skip "openpyxl is not installed (scripts/deps.sh --test installs it)"
}

# Copies the program to $work/program with the files given as the samples it finds
# in the Samples folder beside itself.
program_copy() {
  mkdir -p "$work/program/Samples"
  cp "$program" "$work/program/"
  [ $# -eq 0 ] || cp "$@" "$work/program/Samples/"
}

# Fails, saying how the program ended, once it is no longer running; $1 says after what.
# A core it left in the work folder (where a script may let it write one) is read into
# a backtrace among the artifacts.
running() {
  kill -0 "$pid" 2>/dev/null && return 0
  local status=0 core trace
  wait "$pid" || status=$?
  pid=""
  core=$(find "$work" -maxdepth 1 -name 'core*' -type f | head -1)
  if [ -n "$core" ] && command -v gdb >/dev/null; then
    trace=$artifacts/$(basename "$0" .sh)-crash-backtrace.txt
    gdb -batch -ex bt "$work/program/$(basename "$program")" "$core" >"$trace" 2>&1 || true
    echo "the backtrace is in $trace; its start:"
    grep -m 12 '^#' "$trace" || true
  fi
  [ "$status" -gt 128 ] && fail "the program ended with signal $(kill -l $((status - 128))) after $1"
  fail "the program ended with exit code $status after $1"
}
# Fails unless, once it had a moment for the events just sent, the program still runs
# and shows its main window and $1 workbook windows; $2 says after what.
still_running() {
  sleep 0.5
  running "$2"
  boxes | grep -qx "$main" || fail "the main window is gone after $2"
  [ "$(books | wc -l)" -eq "$1" ] || fail "$(books | wc -l) workbook window(s) after $2, not $1"
}

# The pixels of an area (WxH+X+Y) of window $1, as one hash.
area_hash() {
  import -window "$1" "PNG24:$work/area.png"
  convert "$work/area.png" -crop "$2" +repage -format '%#' info:
}
# The same once two looks a third of a second apart agree: what was just sent has been
# painted.
settled_hash() {
  local last now
  now=$(area_hash "$1" "$2")
  for _ in $(seq 30); do
    last=$now
    sleep 0.3
    now=$(area_hash "$1" "$2")
    [ "$now" = "$last" ] && break
  done
  echo "$now"
}
# Fails unless area $2 of window $1 comes to differ from the hash $3 within ten seconds;
# $4 says after what. The window must be in view (raised).
wait_change() {
  for _ in $(seq 50); do
    running "$4"
    [ "$(area_hash "$1" "$2")" != "$3" ] && return 0
    sleep 0.2
  done
  fail "nothing changed in $2 of \"$(xdotool getwindowname "$1")\" after $4"
}
