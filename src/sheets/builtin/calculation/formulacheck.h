#pragma once

#include "sheets/builtin/sheet/celldata.h"

#include <QString>

namespace padwell::builtin
{

// One formula calculated afresh beside the result its file holds, for checking the
// engine against the application that saved the workbook.
struct FormulaCheck {
    int sheet = 0;
    int row = 0;
    int column = 0;
    QString reason; // why the engine did not calculate it; empty when it did
    CellData cached;
    CellData calculated;
};

} // namespace padwell::builtin
