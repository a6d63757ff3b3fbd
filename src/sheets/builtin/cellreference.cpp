#include "cellreference.h"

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
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && text[i] == '$')
        ++i;
    int col = 0;
    const qsizetype lettersStart = i;
    while (i < n && ((text[i] >= 'A' && text[i] <= 'Z') || (text[i] >= 'a' && text[i] <= 'z'))) {
        col = col * 26 + ((text[i] & 0xDF) - 'A' + 1);
        if (col > kMaxColumns)
            return false;
        ++i;
    }
    if (i == lettersStart)
        return false;
    if (i < n && text[i] == '$')
        ++i;
    const qsizetype digitsStart = i;
    qint64 r = 0;
    while (i < n && text[i] >= '0' && text[i] <= '9') {
        r = r * 10 + (text[i] - '0');
        if (r > kMaxRows)
            return false;
        ++i;
    }
    if (i == digitsStart || i != n || r < 1)
        return false;
    row = int(r);
    column = col;
    return true;
}

} // namespace padwell::builtin::CellReference
