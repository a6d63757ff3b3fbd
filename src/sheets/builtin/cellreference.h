#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include "a1reference.h"

namespace padwell::builtin {

// "A1" notation, both ways. Columns and rows from 1.
namespace CellReference {
QByteArray name(int row, int column);
// Parses "B12" or "$B$12"; false when it is not a cell reference.
bool parse(QByteArrayView text, int& row, int& column);
QByteArray columnName(int column);
inline constexpr int kMaxRows = A1::MaxRows;
inline constexpr int kMaxColumns = A1::MaxColumns;
} // namespace CellReference

} // namespace padwell::builtin
