#pragma once

#include "automation.h"

#include <QList>
#include <QString>

#include <optional>

namespace padwell::cli {

// A block of cells written as an address, the way a user types it into the
// application's cell-reference box:
//   Sheet1!A1:A3,C5:D6        one sheet, several areas
//   'My Sheet'!$B$2           a quoted name ('' stands for one quote)
//   Sheet1!A1,Sheet1!C5:D6    every area may repeat the same sheet
//   A1:B4                     no sheet: the workbook's active sheet
struct BlockAddress {
    QString sheetName;  // empty: the active sheet
    QList<CellArea> areas;

    bool operator==(const BlockAddress&) const = default;
};

// Nothing when the text is no such address: an unknown form, a cell beyond the
// sheet's last row or column, or areas on different sheets.
std::optional<BlockAddress> ParseBlockAddress(const QString& text);

// The block on its worksheet of `workbook`. Fails when the workbook has no worksheet
// of that name (names compare without regard to case, as the application does), or
// when the active sheet is no worksheet.
Range ResolveBlock(Workbook& workbook, const BlockAddress& address);

} // namespace padwell::cli
