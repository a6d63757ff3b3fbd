#!/usr/bin/python3
"""Writes a one-sheet .xlsx benchmark workbook of about CELLS cells.

Usage: generate_workbook.py CELLS OUTPUT.xlsx [--spread]

Ten columns; the cells cycle through whole numbers, zero-padded texts (kept in the
shared-string table, as spreadsheet applications write them) and decimals. The XML
is written directly: a library that builds objects per cell is far too slow for a
million cells.

With --spread the cells lie on a diagonal from A1 to XFD1048576, the last cell of
the sheet: a sheet that holds little and spans everything.
"""

import random
import sys
import zipfile

COLUMNS = "ABCDEFGHIJ"

CONTENT_TYPES = (
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
    '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
    '<Default Extension="xml" ContentType="application/xml"/>'
    '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
    '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
    '<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>'
    '<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>'
    '</Types>')

PACKAGE_RELS = (
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
    '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>'
    '</Relationships>')

WORKBOOK = (
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
    '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
    'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
    '<bookViews><workbookView activeTab="0"/></bookViews>'
    '<sheets><sheet name="Data" sheetId="1" r:id="rId1"/></sheets></workbook>')

WORKBOOK_RELS = (
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
    '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>'
    '<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>'
    '<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>'
    '</Relationships>')

# Style 0 is General, style 1 shows two decimals.
STYLES = (
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
    '<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
    '<fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts>'
    '<fills count="2"><fill><patternFill patternType="none"/></fill>'
    '<fill><patternFill patternType="gray125"/></fill></fills>'
    '<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>'
    '<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>'
    '<cellXfs count="2"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>'
    '<xf numFmtId="2" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/></cellXfs>'
    '<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>'
    '</styleSheet>')


def column_name(column):
    letters = ""
    while column > 0:
        letters = chr(ord("A") + (column - 1) % 26) + letters
        column = (column - 1) // 26
    return letters


def cell(rng, ref, written, strings):
    """The <c> of the written-th cell, at ref, and the value it holds."""
    kind = written % 3
    if kind == 0:
        value = rng.randrange(1, 10**7)
        return '<c r="%s"><v>%d</v></c>' % (ref, value), value
    if kind == 1:
        value = "%0*d" % (rng.randrange(6, 12), rng.randrange(1, 10**5))
        strings.append(value)
        return '<c r="%s" t="s"><v>%d</v></c>' % (ref, len(strings) - 1), value
    value = rng.randrange(1, 10**6) / 100
    return '<c r="%s" s="1"><v>%.2f</v></c>' % (ref, value), value


def worksheet_start(last_cell):
    """The worksheet's start up to its <sheetData>, for a used range from A1 to last_cell."""
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
            'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
            '<dimension ref="A1:%s"/><sheetData>' % last_cell)


def build_spread(cells):
    rng = random.Random(cells)
    strings = []
    sheet = [worksheet_start("XFD1048576")]
    last = max(cells - 1, 1)
    for i in range(cells):
        row = 1 + i * (1048576 - 1) // last
        ref = "%s%d" % (column_name(1 + i * (16384 - 1) // last), row)
        sheet.append('<row r="%d">%s</row>' % (row, cell(rng, ref, i, strings)[0]))
    sheet.append('</sheetData></worksheet>')
    return "".join(sheet), shared_strings(strings)


def shared_strings(strings):
    shared = [
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="%d" uniqueCount="%d">'
        % (len(strings), len(strings))]
    shared.extend('<si><t>%s</t></si>' % s for s in strings)
    shared.append('</sst>')
    return "".join(shared)


def data_rows(cells, strings):
    """The rows of about `cells` data cells, ten to a row: for each row, its <c> elements and their values."""
    rng = random.Random(cells)
    rows = []
    written = 0
    for _ in range((cells + len(COLUMNS) - 1) // len(COLUMNS)):
        elements, values = [], []
        for c in COLUMNS:
            if written == cells:
                break
            xml, value = cell(rng, "%s%d" % (c, len(rows) + 1), written, strings)
            elements.append(xml)
            values.append(value)
            written += 1
        rows.append((elements, values))
    return rows


def build(cells):
    strings = []
    rows = data_rows(cells, strings)
    sheet = [worksheet_start("%s%d" % (COLUMNS[-1], len(rows)))]
    sheet.extend('<row r="%d">%s</row>' % (r, "".join(elements)) for r, (elements, _) in enumerate(rows, start=1))
    sheet.append('</sheetData></worksheet>')
    return "".join(sheet), shared_strings(strings)


def main():
    if len(sys.argv) not in (3, 4) or (len(sys.argv) == 4 and sys.argv[3] != "--spread"):
        sys.exit(__doc__)
    cells = int(sys.argv[1])
    sheet, shared = build_spread(cells) if len(sys.argv) == 4 else build(cells)
    with zipfile.ZipFile(sys.argv[2], "w", zipfile.ZIP_DEFLATED, compresslevel=6) as z:
        z.writestr("[Content_Types].xml", CONTENT_TYPES)
        z.writestr("_rels/.rels", PACKAGE_RELS)
        z.writestr("xl/workbook.xml", WORKBOOK)
        z.writestr("xl/_rels/workbook.xml.rels", WORKBOOK_RELS)
        z.writestr("xl/styles.xml", STYLES)
        z.writestr("xl/sharedStrings.xml", shared)
        z.writestr("xl/worksheets/sheet1.xml", sheet)


if __name__ == "__main__":
    main()
