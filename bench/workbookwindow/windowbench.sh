#!/usr/bin/env bash
# Builds a workbook of CELLS cells (default a million) with bench/generate_workbook.py
# and runs padwell-window-bench on it, unchanged and with every cell changed.
# Usage: windowbench.sh BUILD_DIR [CELLS]
set -euo pipefail
build=$1
cells=${2:-1000000}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 "$source_dir/bench/generate_workbook.py" "$cells" "$work/cells.xlsx"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
"$build/padwell-window-bench" "$work/cells.xlsx"
echo
"$build/padwell-window-bench" "$work/cells.xlsx" --change
