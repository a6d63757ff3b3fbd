#pragma once

#include <QString>

namespace padwell::builtin
{

struct CellChange;
class WorkbookDocument;

// What the change panel shows of one change.
struct ChangeTexts {
    QString was;
    QString now;
};

// The texts the cell showed before and shows now. Where they are the same, the
// change lies in what the cell holds, so each side names that too:
// "1200 (number)" and "1200 (text)", or "0012 (text, General format)" and
// "0012 (text, Text format)".
ChangeTexts DescribeChange(const WorkbookDocument& document, const CellChange& change);

} // namespace padwell::builtin
