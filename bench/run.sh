#!/bin/sh
# Measures open + change (remove 2 leading zeros, entire workbook) + save of one-sheet
# workbooks through padwell-cli, beside two references measured in the same run:
#   floor     unzip -p of the sheet part piped into zip -6: the least any program
#             must spend to read and write that file
#   openpyxl  the same job in Python (openpyxl_job.py)
# Prints a Markdown table: wall seconds and peak resident memory (GNU time).
#
# Usage: bench/run.sh [BUILD_DIR [CELLS...]]
#   BUILD_DIR defaults to build/ beside this folder; CELLS to 10000 100000 1000000.
#   PADWELL_BENCH_SKIP_OPENPYXL=1 leaves the (slow) openpyxl column out.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
[ $# -gt 0 ] && shift
sizes=${*:-10000 100000 1000000}
cli=$build/padwell-cli
python=/usr/bin/python3
sheet=xl/worksheets/sheet1.xml

for tool in "$cli" /usr/bin/time unzip zip; do
    command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# measure NAME COMMAND...: runs it once; sets NAME_s (wall seconds) and NAME_mb (peak MB).
measure() {
    name=$1; shift
    if ! /usr/bin/time -f '%e %M' -o "$work/time" "$@" >"$work/out" 2>"$work/err"; then
        echo "failed: $*" >&2; cat "$work/err" >&2; exit 1
    fi
    set -- $(tail -n 1 "$work/time")
    eval "${name}_s=$1"
    eval "${name}_mb=$(awk -v kb="$2" 'BEGIN { printf "%.0f", kb / 1024 }')"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }

echo "| Cells | Sheet XML (MB) | Floor (s) | padwell-cli (s) | padwell-cli / floor | padwell-cli peak (MB) | peak / sheet XML | openpyxl (s) | openpyxl peak (MB) | openpyxl / padwell-cli |"
echo "|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
for cells in $sizes; do
    book=$work/bench-$cells.xlsx
    "$python" "$here/generate_workbook.py" "$cells" "$book"
    xml_mb=$(unzip -p "$book" "$sheet" | wc -c | awk '{ printf "%.1f", $1 / 1048576 }')

    rm -f "$work/floor.zip"
    measure floor sh -c "unzip -p '$book' '$sheet' | zip -6 -q '$work/floor.zip' -"

    rm -rf "$work/out-cli"
    measure cli "$cli" remove-leading 2 --jobs 1 --output "$work/out-cli" "$book"

    if [ "${PADWELL_BENCH_SKIP_OPENPYXL:-0}" = 1 ]; then
        py_s=-; py_mb=-; speedup=-
    else
        measure py "$python" "$here/openpyxl_job.py" "$book" "$work/openpyxl.xlsx" 2
        speedup=$(ratio "$py_s" "$cli_s")
    fi

    echo "| $cells | $xml_mb | $floor_s | $cli_s | $(ratio "$cli_s" "$floor_s") | $cli_mb | $(ratio "$cli_mb" "$xml_mb") | $py_s | $py_mb | $speedup |"
done
