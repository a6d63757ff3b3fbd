#pragma once

#include "formula/value.h"

#include <vector>

namespace padwell::formula
{

// A rectangle of values: an array constant {1,2;3,4}, a range read into memory, or the
// result of an operation over arrays. Row by row.
struct ValueArray {
    int rows = 0;
    int columns = 0;
    std::vector<Value> values;

    ValueArray() = default;
    ValueArray(int rowCount, int columnCount)
        : rows(rowCount), columns(columnCount), values(size_t(rowCount) * size_t(columnCount))
    {
    }

    const Value& at(int row, int column) const
    {
        return values[size_t(row) * size_t(columns) + size_t(column)];
    }
    Value& at(int row, int column)
    {
        return values[size_t(row) * size_t(columns) + size_t(column)];
    }

    // The element paired with (row, column) of a larger array when operators and functions
    // go over arrays of different sizes: a single row or column repeats, and beyond the
    // array's end is #N/A.
    const Value& broadcast(int row, int column) const
    {
        static const Value notAvailable = Value::fromError(ErrorCode::NA);
        const int r = rows == 1 ? 0 : row;
        const int c = columns == 1 ? 0 : column;
        if (r < 0 || c < 0 || r >= rows || c >= columns)
            return notAvailable;
        return at(r, c);
    }
};

} // namespace padwell::formula
