#!/usr/bin/python3
# Writes the two small workbooks the Calc back-end tests open. Run from this folder
# with the system Python (openpyxl); the results are committed beside it.
import datetime
import shutil
import zipfile
import openpyxl

def literal(sheet, ref, text):
    # A text that would otherwise be stored as a formula.
    cell = sheet[ref]
    cell.value = text
    cell.data_type = "s"

book = openpyxl.Workbook()
first = book.active
first.title = "First"
first["A1"] = 45
first["B1"] = "000123"
first["C1"] = "=A1*2"
first["A2"] = 42
first["A2"].number_format = "00000"
first["B2"] = "12000"
first["D2"] = "abc"
first["A3"] = datetime.date(2021, 8, 31)
first["A3"].number_format = "yyyy-mm-dd"
first["C3"] = "0000"
second = book.create_sheet("Second Sheet")
second["A1"] = "0012"
second["B1"] = 1200
literal(second, "A2", "=1+2")
second["C4"] = "100"
book.active = 1
book.save("twosheets.xlsx")

def cache_formula_result(path, part, formula, result):
    # openpyxl leaves a formula's cached value empty; a workbook saved by a spreadsheet
    # application carries it, and an engine that does not calculate shows it.
    with zipfile.ZipFile(path) as source:
        entries = [(info, source.read(info.filename)) for info in source.infolist()]
    with zipfile.ZipFile(path + ".tmp", "w", zipfile.ZIP_DEFLATED) as target:
        for info, data in entries:
            if info.filename == part:
                data = data.replace(("<f>%s</f><v></v>" % formula).encode(),
                                    ("<f>%s</f><v>%s</v>" % (formula, result)).encode())
            target.writestr(info, data)
    shutil.move(path + ".tmp", path)

cache_formula_result("twosheets.xlsx", "xl/worksheets/sheet1.xml", "A1*2", "90")

book = openpyxl.Workbook()
block = book.active
block.title = "Block"
for row, text in enumerate(["001", "002", "003"], start=1):
    block.cell(row=row, column=1, value=text)
block["B1"] = "0099"
block["C5"] = 100
block["D5"] = 200
block["C6"] = "0300"
block["D6"] = "x00"
book.save("block.xlsx")
