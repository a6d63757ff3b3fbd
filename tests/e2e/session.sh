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
