#pragma once

#include "value.h"

#include <vector>

namespace padwell::builtin::formula {

// A rectangle of values: an array constant {1,2;3,4}, a range read into memory, or the
// result of an operation over arrays. Row by row.
struct ValueArray {
    int rows = 0;
    int columns = 0;
    std::vector<Value> values;

    ValueArray() = default;
    ValueArray(int rowCount, int columnCount)
        : rows(rowCount), columns(columnCount), values(size_t(rowCount) * size_t(columnCount)) {}

    const Value& at(int row, int column) const { return values[size_t(row) * size_t(columns) + size_t(column)]; }
    Value& at(int row, int column) { return values[size_t(row) * size_t(columns) + size_t(column)]; }
};

} // namespace padwell::builtin::formula
