#pragma once

// The generated sheet both Calc benchmarks work on, and the change done with Calc's
// bulk calls that their figures are set against.

#include <QString>

#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>

namespace padwell::calc::bench
{

// A flat ODF spreadsheet of `rows` x `columns` cells: texts "00" followed by a number,
// every tenth cell a number; with `stray`, one more number in the sheet's last cell,
// XFD1048576.
void WriteBenchSheet(const QString& path, int rows, int columns, bool stray = false);

// Removes two leading zeros from the first `rows` x `columns` cells of `sheet` with one
// data-array read, the rule on every cell, one format call and one data-array write.
void RemoveTwoLeadingZerosInBulk(
    const com::sun::star::uno::Reference<com::sun::star::sheet::XSpreadsheetDocument>& document,
    const com::sun::star::uno::Reference<com::sun::star::sheet::XSpreadsheet>& sheet, int rows,
    int columns);

} // namespace padwell::calc::bench
