#!/usr/bin/python3
"""Writes the .xlsx benchmark workbook of generate_workbook.py (about CELLS cells), with formulas.

Usage: formula_workbook.py CELLS OUTPUT.xlsx [FORMULAS [WHOLE_COLUMNS]]

The data cells are those of generate_workbook.py. With FORMULAS, column K of the
first FORMULAS rows holds formulas with their cached results, cycling through
=A1*2, =A1&"00", =SUM(A1:J1) and a VLOOKUP of A1 in a second sheet, Lookup
(LOOKUP_ROWS rows of keys and names). WHOLE_COLUMNS of the
VLOOKUPs (the first ones) look in Lookup!$A:$B instead of Lookup!$A$1:$B$<last>.
"""

import sys
import zipfile

from generate_workbook import (COLUMNS, CONTENT_TYPES, PACKAGE_RELS, STYLES, WORKBOOK, WORKBOOK_RELS, data_rows,
                               shared_strings, worksheet_start)

LOOKUP_ROWS = 200

WORKBOOK_TWO_SHEETS = WORKBOOK.replace(
    '</sheets>', '<sheet name="Lookup" sheetId="2" r:id="rId4"/></sheets>')
WORKBOOK_RELS_TWO_SHEETS = WORKBOOK_RELS.replace(
    '</Relationships>',
    '<Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet2.xml"/>'
    '</Relationships>')
CONTENT_TYPES_TWO_SHEETS = CONTENT_TYPES.replace(
    '</Types>',
    '<Override PartName="/xl/worksheets/sheet2.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
    '</Types>')


def number_text(value):
    """A number as the spreadsheet joins it to text (up to 15 significant digits)."""
    text = "%.15g" % value
    if "e" in text:
        mantissa, exponent = text.split("e")
        text = "%sE%s%02d" % (mantissa, exponent[0], abs(int(exponent)))
    return text


def formula_cell(r, kind, row_values, lookup, whole_column):
    """The <c> of the formula in column K of row r, with its cached result."""
    a = row_values[0]
    a_number = float(a) if not isinstance(a, str) else float(int(a))
    if kind == 0:
        return '<c r="K%d"><f>A%d*2</f><v>%s</v></c>' % (r, r, repr(a_number * 2))
    if kind == 1:
        joined = (a if isinstance(a, str) else number_text(a)) + "00"
        return '<c r="K%d" t="str"><f>A%d&amp;"00"</f><v>%s</v></c>' % (r, r, joined)
    if kind == 2:
        total = sum(v for v in row_values if not isinstance(v, str))
        return '<c r="K%d"><f>SUM(A%d:J%d)</f><v>%s</v></c>' % (r, r, r, repr(float(total)))
    table = "Lookup!$A:$B" if whole_column else "Lookup!$A$1:$B$%d" % LOOKUP_ROWS
    formula = "VLOOKUP(A%d,%s,2,FALSE)" % (r, table)
    if not isinstance(a, str) and a in lookup:
        return '<c r="K%d" t="str"><f>%s</f><v>%s</v></c>' % (r, formula, lookup[a])
    return '<c r="K%d" t="e"><f>%s</f><v>#N/A</v></c>' % (r, formula)


def build_lookup(keys):
    rows = []
    names = {}
    for i, key in enumerate(keys, start=1):
        names[key] = "item%04d" % i
        rows.append('<row r="%d"><c r="A%d"><v>%d</v></c><c r="B%d" t="inlineStr"><is><t>%s</t></is></c></row>'
                    % (i, i, key, i, names[key]))
    sheet = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
             '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
             '<dimension ref="A1:B%d"/><sheetData>%s</sheetData></worksheet>' % (len(keys), "".join(rows)))
    return sheet, names


def build(cells, formulas=0, whole_columns=0):
    strings = []
    rows = data_rows(cells, strings)
    lookup_sheet = None
    if formulas:
        # The keys: the whole numbers of column A in the first rows, so some lookups find one.
        keys = []
        for elements, values in rows:
            if values and isinstance(values[0], int) and values[0] not in keys:
                keys.append(values[0])
            if len(keys) == LOOKUP_ROWS:
                break
        lookup_sheet, lookup = build_lookup(keys)
        lookups = 0
        for r, (elements, values) in enumerate(rows[:formulas], start=1):
            kind = (r - 1) % 4
            whole = kind == 3 and lookups < whole_columns
            lookups += kind == 3
            elements.append(formula_cell(r, kind, values, lookup, whole))
    sheet = [worksheet_start("%s%d" % ("K" if formulas else COLUMNS[-1], len(rows)))]
    sheet.extend('<row r="%d">%s</row>' % (r, "".join(elements)) for r, (elements, _) in enumerate(rows, start=1))
    sheet.append('</sheetData></worksheet>')
    return "".join(sheet), shared_strings(strings), lookup_sheet


def main():
    if len(sys.argv) not in (3, 4, 5):
        sys.exit(__doc__)
    cells = int(sys.argv[1])
    formulas = int(sys.argv[3]) if len(sys.argv) > 3 else 0
    whole_columns = int(sys.argv[4]) if len(sys.argv) > 4 else 0
    sheet, shared, lookup_sheet = build(cells, formulas, whole_columns)
    with zipfile.ZipFile(sys.argv[2], "w", zipfile.ZIP_DEFLATED, compresslevel=6) as z:
        z.writestr("[Content_Types].xml", CONTENT_TYPES_TWO_SHEETS if lookup_sheet else CONTENT_TYPES)
        z.writestr("_rels/.rels", PACKAGE_RELS)
        z.writestr("xl/workbook.xml", WORKBOOK_TWO_SHEETS if lookup_sheet else WORKBOOK)
        z.writestr("xl/_rels/workbook.xml.rels", WORKBOOK_RELS_TWO_SHEETS if lookup_sheet else WORKBOOK_RELS)
        z.writestr("xl/styles.xml", STYLES)
        z.writestr("xl/sharedStrings.xml", shared)
        z.writestr("xl/worksheets/sheet1.xml", sheet)
        if lookup_sheet:
            z.writestr("xl/worksheets/sheet2.xml", lookup_sheet)


if __name__ == "__main__":
    main()
