#pragma once

#include <QtGlobal>

namespace padwell
{

// One cell of a sheet as a single number, for hash tables and sorted lists: the row
// above the column, so keys sort as the walks go (rows, then columns within a row).
// Sixteen bits hold column 16384; the row takes the bits above.
using CellKey = quint64;

constexpr CellKey cellKey(int row, int column)
{
    return (CellKey(row) << 16) | CellKey(column);
}
constexpr int cellKeyRow(CellKey key)
{
    return int(key >> 16);
}
constexpr int cellKeyColumn(CellKey key)
{
    return int(key & 0xFFFF);
}

} // namespace padwell
