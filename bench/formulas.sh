#!/bin/sh
# Measures what calculating formulas costs padwell-cli: the job of run.sh (open,
# remove 2 leading zeros over the entire workbook, save) on the million-cell workbook
# with formulas added in column K (formula_workbook.py CELLS BOOK FORMULAS
# [WHOLE_COLUMNS]), with calculation turned off (PADWELL_NO_CALCULATION=1, a switch
# for benchmarks only) and on, once with bounded ranges and once with WHOLE_COLUMNS
# of the lookups over whole columns (the last line compares the two with calculation
# on). Each is run RUNS times; the table gives the least wall and CPU (user + system)
# seconds and the largest peak memory (GNU time).
#
# Usage: bench/formulas.sh [BUILD_DIR [CELLS [FORMULAS [WHOLE_COLUMNS [RUNS]]]]]
#   defaults: build/ beside this folder, 1000000, 100000, 10000, 3.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
cells=${2:-1000000}
formulas=${3:-100000}
whole=${4:-10000}
runs=${5:-3}
cli=$build/padwell-cli
python=/usr/bin/python3

for tool in "$cli" /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# measure BOOK CALCULATION: sets wall, cpu (least of the runs) and mb (largest peak).
measure() {
    wall=; cpu=; mb=0
    for _ in $(seq "$runs"); do
        rm -rf "$work/out"
        if [ "$2" = off ]; then
            PADWELL_NO_CALCULATION=1 /usr/bin/time -f '%e %U %S %M' -o "$work/time" \
                "$cli" remove-leading 2 --jobs 1 --output "$work/out" "$1" >/dev/null 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
        else
            /usr/bin/time -f '%e %U %S %M' -o "$work/time" \
                "$cli" remove-leading 2 --jobs 1 --output "$work/out" "$1" >/dev/null 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
        fi
        set -- "$1" "$2" $(tail -n 1 "$work/time")
        wall=$(awk -v a="$wall" -v b="$3" 'BEGIN { print (a == "" || b < a) ? b : a }')
        cpu=$(awk -v a="$cpu" -v u="$4" -v s="$5" 'BEGIN { c = u + s; print (a == "" || c < a) ? c : a }')
        mb=$(awk -v a="$mb" -v kb="$6" 'BEGIN { m = kb / 1024; printf "%.0f", (m > a) ? m : a }')
    done
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%+.0f%%", 100 * (a / b - 1); else print "-" }'; }

echo "| Workbook | Calculation | Wall (s) | CPU (s) | Peak (MB) | CPU against off | Peak against off |"
echo "|---|---|---:|---:|---:|---:|---:|"
for variant in bounded whole; do
    book=$work/formulas-$variant.xlsx
    if [ "$variant" = bounded ]; then
        "$python" "$here/formula_workbook.py" "$cells" "$book" "$formulas" 0
        name="$cells cells, $formulas formulas"
    else
        "$python" "$here/formula_workbook.py" "$cells" "$book" "$formulas" "$whole"
        name="the same, $whole lookups over whole columns"
    fi
    measure "$book" off
    off_cpu=$cpu; off_mb=$mb
    echo "| $name | off | $wall | $cpu | $mb | | |"
    measure "$book" on
    echo "| $name | on | $wall | $cpu | $mb | $(ratio "$cpu" "$off_cpu") | $(ratio "$mb" "$off_mb") |"
    if [ "$variant" = bounded ]; then
        bounded_wall=$wall; bounded_cpu=$cpu
    fi
done
echo
echo "Whole columns against bounded ranges, calculation on: wall $(ratio "$wall" "$bounded_wall"), CPU $(ratio "$cpu" "$bounded_cpu")"
