#pragma once

#include "reference.h"
#include "value.h"

#include <functional>

namespace padwell::builtin::formula {

// What evaluation reads. Implemented by the workbook side.
class CellSource {
public:
    virtual ~CellSource() = default;
    // The current value (Empty when there is no cell).
    virtual Value cellValue(int sheet, int row, int column) = 0;
    // The bounds of the stored cells, for whole columns and rows.
    virtual padwell::CellArea usedArea(int sheet) = 0;
    // Calls visit for every stored non-empty cell of the area, row by row, left to right;
    // so SUM(A:A) costs what column A holds, not a million rows.
    virtual void forEachValue(int sheet, const padwell::CellArea& area,
                              const std::function<void(int row, int column, const Value&)>& visit) = 0;
    virtual bool date1904() const = 0;
};

} // namespace padwell::builtin::formula
