# Sourced by the end-to-end scripts: skips without an X display or the X tools,
# gives the program a home and settings folder of its own, and ends the program and
# removes that folder on exit. The script sets `pid` once it has started the program.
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
