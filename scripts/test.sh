#!/usr/bin/env bash
# Builds Padwell and runs every test. Tests that need a real X server run under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --test
scripts/build.sh
cd build
xvfb-run -a -s "-noreset -screen 0 1280x800x24" ctest --output-on-failure --no-tests=error "$@"
