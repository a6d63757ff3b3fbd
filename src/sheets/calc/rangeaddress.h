#pragma once

// Calc's address text of a selection, such as "$Sheet1.$A$1:$A$3;$Sheet1.$C$5:$D$6".

#include "engine/automation.h"

#include <QList>
#include <QString>

#include <optional>

namespace padwell::calc
{

struct ParsedBlock {
    QString sheet;
    QList<CellArea> areas;
    bool operator==(const ParsedBlock&) const = default;
};

// Areas are separated by ";" or ","; each is a cell ("Sheet1.A1") or two corners joined
// by ":", with "$" anywhere Calc writes it and sheet names quoted ('My sheet', with
// quotes doubled) where needed. An area without a sheet name lies on the sheet of the
// area before it, the first one on `defaultSheet`. Corners may come in any order.
// Nothing is returned when the text is not such an address or names two sheets: a
// block lies on one worksheet.
std::optional<ParsedBlock> ParseRangeAddress(const QString& text, const QString& defaultSheet);

} // namespace padwell::calc
