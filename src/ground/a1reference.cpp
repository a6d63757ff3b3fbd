/*
 * Byte versions of the column-letter and cell-name conversions, for workbook XML, in base 26 with
 * no zero digit.
 */
#include "ground/a1reference.h"

namespace padwell::A1
{

QByteArray columnLettersLatin1(int column)
{
    QByteArray letters;
    while (column > 0) {
        // Subtracting 1 first makes 26 give Z and 27 give AA.
        const int rem = (column - 1) % 26;
        letters.prepend(char('A' + rem));
        column = (column - 1) / 26;
    }
    return letters;
}

QByteArray cellNameLatin1(int row, int column)
{
    return columnLettersLatin1(column) + QByteArray::number(row);
}

} // namespace padwell::A1
