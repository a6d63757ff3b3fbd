/*
 * Turns Calc's address text into one sheet name and a list of 1-based areas. The text splits at
 * ";" and "," outside quotes into areas, each area at ":" into at most two corners, and each
 * corner at its last dot outside quotes into an optional sheet name and an A1 reference for
 * A1::parse. The first corner fixes the block's sheet, its own name or else defaultSheet. Any
 * later corner that names another sheet makes the whole text fail.
 */
#include "sheets/calc/rangeaddress.h"

#include "ground/a1reference.h"

namespace padwell::calc
{

namespace
{

// Splits at `separators` outside single quotes.
QStringList splitOutsideQuotes(const QString& text, const QString& separators)
{
    QStringList parts;
    QString current;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == u'\'')
            quoted = !quoted; // a doubled quote toggles twice and stays inside
        if (!quoted && separators.contains(c)) {
            parts.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    // The last part is always appended, so the result is never empty, and a trailing separator
    // yields an empty last part: "A1;" gives "A1" and "".
    parts.append(current);
    return parts;
}

struct Corner {
    std::optional<QString> sheet;
    int row = 0;
    int column = 0;
};

std::optional<QString> unquotedSheet(QString name)
{
    if (name.startsWith(u'$'))
        name.remove(0, 1);
    if (name.size() >= 2 && name.startsWith(u'\'') && name.endsWith(u'\''))
        return name.mid(1, name.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    if (name.isEmpty() || name.contains(u'\''))
        return std::nullopt;
    return name;
}

std::optional<Corner> parseCorner(const QString& text)
{
    Corner corner;
    QString reference = text.trimmed();
    const QStringList parts = splitOutsideQuotes(reference, QStringLiteral("."));
    if (parts.size() > 1) {
        // The last part follows the last separating dot directly: "$Sheet1.$A$1" has 12 characters
        // and a last part of 4, so dot is 7 and the sheet text is "$Sheet1".
        const qsizetype dot = reference.size() - parts.last().size() - 1;
        corner.sheet = unquotedSheet(reference.left(dot));
        if (!corner.sheet)
            return std::nullopt;
        reference = parts.last();
    }
    if (!A1::parse(QStringView(reference), corner.row, corner.column))
        return std::nullopt;
    return corner;
}

} // namespace

std::optional<ParsedBlock> ParseRangeAddress(const QString& text, const QString& defaultSheet)
{
    ParsedBlock block;
    std::optional<QString> sheet;
    // splitOutsideQuotes never returns an empty list, so the loop runs at least once and `sheet`
    // is always set when the end is reached.
    for (const QString& part : splitOutsideQuotes(text.trimmed(), QStringLiteral(";,"))) {
        const QStringList ends = splitOutsideQuotes(part, QStringLiteral(":"));
        if (ends.size() > 2)
            return std::nullopt;
        const std::optional<Corner> first = parseCorner(ends.first());
        const std::optional<Corner> second = parseCorner(ends.last());
        if (!first || !second)
            return std::nullopt;
        for (const Corner& corner : {*first, *second}) {
            if (!sheet)
                sheet = corner.sheet.value_or(defaultSheet);
            if (corner.sheet && *corner.sheet != *sheet)
                return std::nullopt;
        }
        block.areas.append(
            {std::min(first->row, second->row), std::min(first->column, second->column),
             std::max(first->row, second->row), std::max(first->column, second->column)});
    }
    block.sheet = *sheet;
    return block;
}

} // namespace padwell::calc
