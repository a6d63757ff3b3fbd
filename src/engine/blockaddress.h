#pragma once

#include "engine/automation.h"

#include <QList>
#include <QString>

#include <optional>

namespace padwell
{

// A block of cells written as an address, the way a user types it into a
// cell-reference box and the block prompt shows it:
//   Sheet1!A1:A3,C5:D6        one sheet, several areas
//   'Bob''s, Inc'!$C$2        a quoted name ('' stands for one quote); "$" is ignored
//   Sheet1!A1,sheet1!C5:D6    areas may repeat the sheet's name, in any case
//   A1:B4                     no sheet: the active sheet
// Rows run from 1 to 1048576 and columns from A to XFD (16384), the largest
// worksheet a workbook holds. Spaces around names, corners and commas are ignored.
struct BlockAddress {
    QString sheetName; // empty: the active sheet
    QList<CellArea> areas;

    // Nothing when the text is no such address: an unknown form, an empty area, a
    // cell beyond the last row or column, or areas on different sheets (names compare
    // without regard to case; the first spelling is kept). An area that names no
    // sheet lies on the sheet the other areas name.
    static std::optional<BlockAddress> parse(const QString& text);

    // The text parse() reads back: the sheet name, quoted where it must be, then the
    // areas with relative corners ("B2", "A1:C3"). No sheet name when sheetName is
    // empty; an empty text when there are no areas.
    QString toString() const;

    // The sheet name as an address writes it: quoted ('It''s') unless it is a plain
    // word that cannot be read as a cell.
    static QString quotedSheetName(const QString& sheetName);

    bool operator==(const BlockAddress&) const = default;
};

} // namespace padwell
