#!/bin/sh
# Measures what the walks cost on sheets that span far more than they hold, through
# padwell-cli, beside the floor of the same file (unzip -p of its worksheet parts
# piped into zip -6: the least any program must spend to read and write them):
#   issue_174.xlsx   a real workbook declaring huge used ranges; remove-ending 1
#   spread           a dozen cells on a diagonal from A1 to XFD1048576; remove-leading 2
#   block A:XFD      100,000 cells in A1:J10000, changed as the block A1:XFD1048576
#                    (every column of every row); remove-leading 2
# Prints a Markdown table: wall seconds and peak resident memory (GNU time).
#
# Usage: bench/walks.sh [BUILD_DIR]
#   BUILD_DIR defaults to build/ beside this folder. The corpus is looked for in
#   ../shared/corpus beside the repository, or in PADWELL_CORPUS.
#   PADWELL_BENCH_TIMEOUT (seconds, default 600) ends a run that takes longer; its
#   time then shows as ">N".
set -eu

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
cli=$build/padwell-cli
python=/usr/bin/python3
corpus=${PADWELL_CORPUS:-$here/../../shared/corpus}
limit=${PADWELL_BENCH_TIMEOUT:-600}

for tool in "$cli" /usr/bin/time unzip zip timeout; do
    command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# measure NAME COMMAND...: runs it once; sets NAME_s (wall seconds) and NAME_mb (peak MB).
measure() {
    name=$1; shift
    if timeout "$limit" /usr/bin/time -f '%e %M' -o "$work/time" "$@" >"$work/out" 2>"$work/err"; then
        set -- $(tail -n 1 "$work/time")
        eval "${name}_s=$1"
        eval "${name}_mb=$(awk -v kb="$2" 'BEGIN { printf "%.0f", kb / 1024 }')"
    elif [ $? -eq 124 ]; then
        eval "${name}_s='>$limit'"; eval "${name}_mb=-"
    else
        echo "failed: $*" >&2; cat "$work/err" >&2; exit 1
    fi
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a ~ /^[0-9.]+$/ && b > 0) printf "%.1f", a / b; else print "-" }'; }

# row LABEL BOOK ARGS...: one line of the table for padwell-cli ARGS on BOOK.
row() {
    label=$1; book=$2; shift 2
    sheets=$(unzip -Z1 "$book" | grep '^xl/worksheets/[^/]*\.xml$' | tr '\n' ' ')
    xml_mb=$(unzip -p "$book" $sheets | wc -c | awk '{ printf "%.1f", $1 / 1048576 }')
    rm -f "$work/floor.zip"
    measure floor sh -c "unzip -p '$book' $sheets | zip -6 -q '$work/floor.zip' -"
    rm -rf "$work/out-cli"
    measure cli "$cli" "$@" --jobs 1 --output "$work/out-cli" "$book"
    echo "| $label | $xml_mb | $floor_s | $cli_s | $(ratio "$cli_s" "$floor_s") | $cli_mb |"
}

echo "| Workbook | Sheet XML (MB) | Floor (s) | padwell-cli (s) | padwell-cli / floor | padwell-cli peak (MB) |"
echo "|---|---:|---:|---:|---:|---:|"

if [ -f "$corpus/real/calamine/issue_174.xlsx" ]; then
    row "issue_174.xlsx, remove-ending 1" "$corpus/real/calamine/issue_174.xlsx" remove-ending 1
else
    echo "corpus not found at $corpus: issue_174.xlsx left out" >&2
fi

"$python" "$here/generate_workbook.py" 12 "$work/spread.xlsx" --spread
row "12 cells from A1 to XFD1048576, remove-leading 2" "$work/spread.xlsx" remove-leading 2

"$python" "$here/generate_workbook.py" 100000 "$work/block.xlsx"
row "100,000 cells, block A1:XFD1048576, remove-leading 2" "$work/block.xlsx" remove-leading 2 \
    --scope 'Data!A1:XFD1048576'
