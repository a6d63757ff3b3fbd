#!/usr/bin/python3
"""Writes a two-sheet .xlsx for the end-to-end tests that drive workbook windows.

Usage: frozen_workbook.py OUTPUT.xlsx

Sheet "Frozen" has 300 rows of 26 columns, wider and taller than a workbook window,
with its first two rows and first column frozen, so the window shows a top strip, a
left strip and a corner over the grid, and both scroll bars. Column A holds
zero-padded texts, the other columns alternate such texts and whole numbers. Sheet
"Plain" is a small sheet without panes, so the window has a second tab.
"""

import sys
import zipfile

ROWS = 300
COLUMNS = 26

NS = ('xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
      'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"')
HEAD = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
SHEET_TYPE = "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"

CONTENT_TYPES = (
    HEAD + '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
    '<Default Extension="xml" ContentType="application/xml"/>'
    '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
    '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="%s"/>'
    '<Override PartName="/xl/worksheets/sheet2.xml" ContentType="%s"/>'
    '<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>'
    '<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>'
    '</Types>' % (SHEET_TYPE, SHEET_TYPE))

PACKAGE_RELS = (
    HEAD + '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    '<Relationship Id="rId1" Type="%sofficeDocument" Target="xl/workbook.xml"/>'
    '</Relationships>' % REL)

WORKBOOK = (
    HEAD + '<workbook %s><bookViews><workbookView activeTab="0"/></bookViews>'
    '<sheets><sheet name="Frozen" sheetId="1" r:id="rId1"/>'
    '<sheet name="Plain" sheetId="2" r:id="rId2"/></sheets></workbook>' % NS)

WORKBOOK_RELS = (
    HEAD + '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    '<Relationship Id="rId1" Type="{0}worksheet" Target="worksheets/sheet1.xml"/>'
    '<Relationship Id="rId2" Type="{0}worksheet" Target="worksheets/sheet2.xml"/>'
    '<Relationship Id="rId3" Type="{0}styles" Target="styles.xml"/>'
    '<Relationship Id="rId4" Type="{0}sharedStrings" Target="sharedStrings.xml"/>'
    '</Relationships>'.format(REL))

STYLES = (
    HEAD + '<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
    '<fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts>'
    '<fills count="2"><fill><patternFill patternType="none"/></fill>'
    '<fill><patternFill patternType="gray125"/></fill></fills>'
    '<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>'
    '<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>'
    '<cellXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/></cellXfs>'
    '<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>'
    '</styleSheet>')


def column_name(column):
    return chr(ord("A") + column - 1)


def worksheet(rows, columns, panes, strings):
    """A worksheet part of rows x columns cells; texts go to `strings`."""
    out = [HEAD, '<worksheet %s><dimension ref="A1:%s%d"/>' % (NS, column_name(columns), rows)]
    if panes:
        out.append('<sheetViews><sheetView tabSelected="1" workbookViewId="0">'
                   '<pane xSplit="1" ySplit="2" topLeftCell="B3" activePane="bottomRight" state="frozen"/>'
                   '</sheetView></sheetViews>')
    out.append('<cols><col min="1" max="%d" width="12" customWidth="1"/></cols><sheetData>' % columns)
    for r in range(1, rows + 1):
        out.append('<row r="%d">' % r)
        for c in range(1, columns + 1):
            ref = "%s%d" % (column_name(c), r)
            if r == 1:
                text = "Head %s" % column_name(c)
            elif c == 1 or c % 2 == 0:
                text = "%06d" % (r * 100 + c)
            else:
                out.append('<c r="%s"><v>%d</v></c>' % (ref, r * c))
                continue
            strings.append(text)
            out.append('<c r="%s" t="s"><v>%d</v></c>' % (ref, len(strings) - 1))
        out.append('</row>')
    out.append('</sheetData></worksheet>')
    return "".join(out)


def shared_strings(strings):
    return (HEAD + '<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
            'count="%d" uniqueCount="%d">' % (len(strings), len(strings))
            + "".join('<si><t>%s</t></si>' % s for s in strings) + '</sst>')


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    strings = []
    frozen = worksheet(ROWS, COLUMNS, True, strings)
    plain = worksheet(20, 3, False, strings)
    with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", CONTENT_TYPES)
        z.writestr("_rels/.rels", PACKAGE_RELS)
        z.writestr("xl/workbook.xml", WORKBOOK)
        z.writestr("xl/_rels/workbook.xml.rels", WORKBOOK_RELS)
        z.writestr("xl/styles.xml", STYLES)
        z.writestr("xl/sharedStrings.xml", shared_strings(strings))
        z.writestr("xl/worksheets/sheet1.xml", frozen)
        z.writestr("xl/worksheets/sheet2.xml", plain)


if __name__ == "__main__":
    main()
