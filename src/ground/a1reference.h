#pragma once

#include "ground/limits.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QtGlobal>

#include <type_traits>

namespace padwell::A1
{

// Reads "B12", "$B$12" or "b12" from a view of characters (a QStringView as typed,
// or the bytes of a file's XML): column letters in either case, then the row.
// False for anything else and for a cell beyond the last row or column.
template <typename View> bool parse(View text, int& row, int& column)
{
    const auto code = [&](qsizetype i) -> unsigned {
        if constexpr (std::is_same_v<std::decay_t<decltype(text[i])>, QChar>)
            return text[i].unicode();
        else
            return static_cast<unsigned char>(text[i]);
    };
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && code(i) == '$')
        ++i;
    int col = 0;
    const qsizetype lettersStart = i;
    for (; i < n; ++i) {
        const unsigned c = code(i);
        const unsigned upper = (c >= 'a' && c <= 'z') ? c - ('a' - 'A') : c;
        if (upper < 'A' || upper > 'Z')
            break;
        col = col * 26 + int(upper - 'A' + 1);
        if (col > MaxColumns)
            return false;
    }
    if (i == lettersStart)
        return false;
    if (i < n && code(i) == '$')
        ++i;
    const qsizetype digitsStart = i;
    qint64 r = 0;
    for (; i < n && code(i) >= '0' && code(i) <= '9'; ++i) {
        r = r * 10 + (code(i) - '0');
        if (r > MaxRows)
            return false;
    }
    if (i == digitsStart || i != n || r < 1)
        return false;
    row = int(r);
    column = col;
    return true;
}

// The letters of a column: 1 is A, 27 is AA, 16384 is XFD.
inline QString columnLetters(int column)
{
    QString letters;
    for (int n = column; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

// "B12" for row 12, column 2: what parse() reads.
inline QString cellName(int row, int column)
{
    return columnLetters(column) + QString::number(row);
}

// The same names as bytes, for the XML of a workbook.
QByteArray columnLettersLatin1(int column);
QByteArray cellNameLatin1(int row, int column);

} // namespace padwell::A1
