#include "cellreference.h"

#include "a1reference.h"

#include <QByteArray>

namespace padwell::builtin::CellReference {

QByteArray columnName(int column)
{
    QByteArray letters;
    while (column > 0) {
        const int rem = (column - 1) % 26;
        letters.prepend(char('A' + rem));
        column = (column - 1) / 26;
    }
    return letters;
}

QByteArray name(int row, int column)
{
    return columnName(column) + QByteArray::number(row);
}

bool parse(QByteArrayView text, int& row, int& column)
{
    return A1::parse(text, row, column);
}

} // namespace padwell::builtin::CellReference
