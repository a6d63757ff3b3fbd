#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace padwell::builtin {

// "A1" notation, both ways. Columns and rows from 1.
namespace CellReference {
QByteArray name(int row, int column);
// Parses "B12" or "$B$12"; false when it is not a cell reference.
bool parse(QByteArrayView text, int& row, int& column);
QByteArray columnName(int column);
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;
} // namespace CellReference

} // namespace padwell::builtin
