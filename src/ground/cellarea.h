#pragma once

#include <QtGlobal>

namespace padwell
{

// One rectangle of cells, inclusive on all sides; rows and columns from 1.
struct CellArea {
    int top = 1;
    int left = 1;
    int bottom = 1;
    int right = 1;

    int rowCount() const { return bottom - top + 1; }
    int columnCount() const { return right - left + 1; }
    qint64 cellCount() const { return qint64(rowCount()) * columnCount(); }
    bool operator==(const CellArea&) const = default;
};

} // namespace padwell
