#!/usr/bin/python3
"""Writes the sample workbooks shipped in samples/.

Run once with Debian's Python (it has openpyxl):  /usr/bin/python3 scripts/make_samples.py
Each workbook shows one everyday case of zeros gone missing or in the way.
"""
import datetime
import pathlib

from openpyxl import Workbook

OUT = pathlib.Path(__file__).resolve().parent.parent / "samples"
STAMP = datetime.datetime(2024, 1, 15, 9, 0, 0)


def save(workbook, name):
    workbook.properties.creator = "Padwell"
    workbook.properties.created = STAMP
    workbook.properties.modified = STAMP
    workbook.save(OUT / name)


def postal_codes():
    # New England ZIP codes typed as numbers: 02134 became 2134.
    wb = Workbook()
    ws = wb.active
    ws.title = "Customers"
    ws.append(["Customer", "City", "ZIP"])
    for row in [
        ("Harbor Books", "Boston MA", 2134),
        ("Pine Street Deli", "Portland ME", 4101),
        ("Quarry Tools", "Barre VT", 5641),
        ("Mill River Bakery", "Hartford CT", 6103),
        ("Shoreline Kayaks", "Newport RI", 2840),
        ("Granite Garage", "Concord NH", 3301),
    ]:
        ws.append(list(row))
    save(wb, "PostalCodes.xlsx")


def account_numbers():
    # Ten-digit account numbers that were read as numbers and lost their zeros.
    wb = Workbook()
    ws = wb.active
    ws.title = "Accounts"
    ws.append(["Account", "Holder", "Branch"])
    for row in [
        (12345678, "A. Lindqvist", 7),
        (98765432, "B. Okafor", 12),
        (40021987, "C. Marchetti", 3),
        (55500123, "D. Nguyen", 7),
        (10000001, "E. Kowalski", 21),
    ]:
        ws.append(list(row))
    ws2 = wb.create_sheet("Branches")
    ws2.append(["Branch", "Sort code"])
    for row in [(7, 40127), (12, 9871), (3, 30012), (21, 77001)]:
        ws2.append(list(row))
    save(wb, "AccountNumbers.xlsx")


def product_codes():
    # Product codes padded to six characters by an old system; the padding goes.
    wb = Workbook()
    ws = wb.active
    ws.title = "Products"
    ws.append(["Code", "Product", "Stock"])
    for row in [
        ("000451", "Hex bolt M6", 1200),
        ("000982", "Washer 6 mm", 4400),
        ("001207", "Wing nut M6", 310),
        ("000036", "Hinge 40 mm", 75),
        ("002500", "Shelf bracket", 140),
    ]:
        ws.append(list(row))
    for cell in ws["A"]:
        cell.number_format = "@"
    save(wb, "ProductCodes.xlsx")


def amounts():
    # Amounts exported with trailing zeros, as text and as whole numbers.
    wb = Workbook()
    ws = wb.active
    ws.title = "Amounts"
    ws.append(["Invoice", "Amount (text)", "Amount"])
    for row in [
        ("INV-1001", "12.500", 1200),
        ("INV-1002", "7.250", 3500),
        ("INV-1003", "103.000", 40),
        ("INV-1004", "0.750", 900),
    ]:
        ws.append(list(row))
    for cell in ws["B"]:
        cell.number_format = "@"
    save(wb, "Amounts.xlsx")


if __name__ == "__main__":
    OUT.mkdir(exist_ok=True)
    postal_codes()
    account_numbers()
    product_codes()
    amounts()
