#pragma once

#include "automation.h"

#include <QList>
#include <QString>

#include <optional>

class QItemSelection;

namespace padwell::builtin {

// A block of cells written as the address field of the block prompt shows it:
// "Sheet1!A1:A3,C5:D6", "'Q1 Sales'!B2".
namespace BlockAddress {

struct Parsed {
    QString sheetName;  // empty when the text names no sheet
    QList<CellArea> areas;
};

// The selected cells of a grid (rows and columns from 0) as rectangles from 1, in
// the order they were selected. The pieces a selection model keeps of one rectangle
// are joined again.
QList<CellArea> areasFromSelection(const QItemSelection& selection);

QString format(const QString& sheetName, const QList<CellArea>& areas);

// Reads what format() writes, with or without "$" and sheet names; every area may
// repeat the sheet name, but all must name the same one. Nothing when the text is
// not a block of cells.
std::optional<Parsed> parse(const QString& text);

// The sheet name as an address writes it: quoted ('It''s') unless it is a plain word.
QString quotedSheetName(const QString& sheetName);

} // namespace BlockAddress

} // namespace padwell::builtin
