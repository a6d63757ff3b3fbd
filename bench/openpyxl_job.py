#!/usr/bin/python3
"""The benchmark's job done with openpyxl, as a reference.

Usage: openpyxl_job.py INPUT.xlsx OUTPUT.xlsx [COUNT]

Loads the workbook, removes up to COUNT (default 2) leading zeros from the displayed
text of every non-empty cell of every sheet, writes texts back as texts and numbers
back as numbers (as typed input would), and saves.
"""

import sys

import openpyxl


def displayed(cell):
    value = cell.value
    if isinstance(value, str):
        return value
    if isinstance(value, bool):
        return "TRUE" if value else "FALSE"
    if isinstance(value, (int, float)):
        if cell.number_format == "0.00":
            return "%.2f" % value
        if isinstance(value, float) and not value.is_integer():
            return "%.11g" % value
        return "%d" % value
    return str(value)


def remove_leading(text, count):
    dropped = 0
    while dropped < len(text) and dropped < count and text[dropped] == "0":
        dropped += 1
    return text[dropped:]


def typed(text):
    try:
        number = float(text)
    except ValueError:
        return text
    return int(number) if number.is_integer() and "." not in text else number


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    count = int(sys.argv[3]) if len(sys.argv) == 4 else 2
    workbook = openpyxl.load_workbook(sys.argv[1])
    for sheet in workbook.worksheets:
        for row in sheet.iter_rows():
            for cell in row:
                if cell.value is None:
                    continue
                text = remove_leading(displayed(cell), count)
                cell.value = text if isinstance(cell.value, str) else typed(text)
    workbook.save(sys.argv[2])


if __name__ == "__main__":
    main()
