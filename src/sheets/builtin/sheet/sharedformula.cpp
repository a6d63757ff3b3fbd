#include "sheets/builtin/sheet/sharedformula.h"

#include "ground/a1reference.h"

#include <QRegularExpression>

namespace padwell::builtin::SharedFormula
{

namespace
{

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'$' || c == u'\\';
}

int columnNumber(QStringView letters)
{
    int col = 0;
    for (QChar c : letters)
        col = col * 26 + (c.toUpper().unicode() - 'A' + 1);
    return col;
}

QString moveColumn(bool absolute, int column, int by)
{
    const int moved = absolute ? column : column + by;
    if (moved < 1 || moved > MaxColumns)
        return {};
    return (absolute ? QStringLiteral("$") : QString()) +
           QString::fromLatin1(A1::columnLettersLatin1(moved));
}

QString moveRow(bool absolute, qint64 row, int by)
{
    const qint64 moved = absolute ? row : row + by;
    if (moved < 1 || moved > MaxRows)
        return {};
    return (absolute ? QStringLiteral("$") : QString()) + QString::number(moved);
}

const QRegularExpression kCell(QStringLiteral("^(\\$?)([A-Za-z]{1,3})(\\$?)([0-9]{1,7})$"));
const QRegularExpression kColumn(QStringLiteral("^(\\$?)([A-Za-z]{1,3})$"));
const QRegularExpression kRow(QStringLiteral("^(\\$?)([0-9]{1,7})$"));

// One token of a reference, moved; empty when it is not one or leaves the sheet.
QString moveToken(const QString& token, bool nextToColon, int rows, int columns, bool& isReference)
{
    isReference = false;
    if (auto m = kCell.match(token); m.hasMatch()) {
        isReference = true;
        const QString col =
            moveColumn(!m.captured(1).isEmpty(), columnNumber(m.capturedView(2)), columns);
        const QString row = moveRow(!m.captured(3).isEmpty(), m.captured(4).toLongLong(), rows);
        return col.isEmpty() || row.isEmpty() ? QString() : col + row;
    }
    if (!nextToColon)
        return token;
    if (auto m = kColumn.match(token); m.hasMatch()) {
        isReference = true;
        return moveColumn(!m.captured(1).isEmpty(), columnNumber(m.capturedView(2)), columns);
    }
    if (auto m = kRow.match(token); m.hasMatch()) {
        isReference = true;
        return moveRow(!m.captured(1).isEmpty(), m.captured(2).toLongLong(), rows);
    }
    return token;
}

} // namespace

QString shifted(const QString& formula, int rows, int columns)
{
    QString out;
    out.reserve(formula.size() + 8);
    const qsizetype n = formula.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = formula[i];
        if (c == u'"' || c == u'\'') {
            // A string or a quoted sheet name; the quote is escaped by doubling.
            qsizetype j = i + 1;
            while (j < n) {
                if (formula[j] == c) {
                    if (j + 1 < n && formula[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out += formula.mid(i, j - i + 1);
            i = j + 1;
        } else if (c == u'[') {
            int depth = 0;
            qsizetype j = i;
            for (; j < n; ++j) {
                if (formula[j] == u'[')
                    ++depth;
                else if (formula[j] == u']' && --depth == 0)
                    break;
            }
            out += formula.mid(i, j - i + 1);
            i = j + 1;
        } else if (isNameChar(c)) {
            qsizetype j = i;
            while (j < n && isNameChar(formula[j]))
                ++j;
            const QString token = formula.mid(i, j - i);
            const QChar next = j < n ? formula[j] : QChar();
            const QChar before = i > 0 ? formula[i - 1] : QChar();
            if (next == u'(' || next == u'!' || (token.front().isDigit() && token.contains(u'.'))) {
                out += token;
            } else {
                bool isReference = false;
                const QString moved =
                    moveToken(token, next == u':' || before == u':', rows, columns, isReference);
                out += isReference && moved.isEmpty() ? QStringLiteral("#REF!") : moved;
            }
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

} // namespace padwell::builtin::SharedFormula
