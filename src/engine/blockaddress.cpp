#include "engine/blockaddress.h"

#include "ground/a1reference.h"

#include <QStringList>

namespace padwell
{

namespace
{

// "B12", "$B$12", "b12", with spaces around it.
bool readCell(QStringView text, int& row, int& column)
{
    return A1::parse(text.trimmed(), row, column);
}

QString areaText(const CellArea& area)
{
    if (area.top == area.bottom && area.left == area.right)
        return A1::cellName(area.top, area.left);
    return A1::cellName(area.top, area.left) + u':' + A1::cellName(area.bottom, area.right);
}

// Splits at the commas that stand outside quoted sheet names; nothing when a quote
// is left open.
std::optional<QStringList> splitAreas(const QString& text)
{
    QStringList parts;
    QString current;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == u'\'')
            quoted = !quoted; // a doubled quote toggles twice and stays inside
        if (c == u',' && !quoted) {
            parts.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    if (quoted)
        return std::nullopt;
    parts.append(current);
    return parts;
}

// What stands before the "!": a plain name without quotes, or a quoted one in which
// every quote of the name is doubled.
std::optional<QString> sheetNameIn(const QString& prefix)
{
    if (prefix.isEmpty())
        return std::nullopt;
    if (!prefix.startsWith(u'\''))
        return prefix.contains(u'\'') ? std::nullopt : std::optional<QString>(prefix);
    if (prefix.size() < 3 || !prefix.endsWith(u'\''))
        return std::nullopt;
    const QString inner = prefix.mid(1, prefix.size() - 2);
    QString name;
    for (qsizetype i = 0; i < inner.size(); ++i) {
        if (inner.at(i) == u'\'') {
            if (i + 1 >= inner.size() || inner.at(i + 1) != u'\'')
                return std::nullopt;
            ++i;
        }
        name.append(inner.at(i));
    }
    return name;
}

std::optional<CellArea> area(const QString& text)
{
    const QStringList corners = text.split(u':');
    if (corners.size() > 2)
        return std::nullopt;
    int rows[2] = {};
    int columns[2] = {};
    for (qsizetype k = 0; k < corners.size(); ++k) {
        if (!readCell(corners.at(k), rows[k], columns[k]))
            return std::nullopt;
    }
    if (corners.size() == 1) {
        rows[1] = rows[0];
        columns[1] = columns[0];
    }
    return CellArea{std::min(rows[0], rows[1]), std::min(columns[0], columns[1]),
                    std::max(rows[0], rows[1]), std::max(columns[0], columns[1])};
}

} // namespace

std::optional<BlockAddress> BlockAddress::parse(const QString& text)
{
    const std::optional<QStringList> parts = splitAreas(text);
    if (!parts)
        return std::nullopt;
    BlockAddress address;
    for (const QString& part : *parts) {
        const qsizetype bang = part.lastIndexOf(u'!');
        if (bang >= 0) {
            const std::optional<QString> name = sheetNameIn(part.left(bang).trimmed());
            if (!name)
                return std::nullopt;
            if (address.sheetName.isEmpty())
                address.sheetName = *name;
            else if (address.sheetName.compare(*name, Qt::CaseInsensitive) != 0)
                return std::nullopt;
        }
        const std::optional<CellArea> cells = area(part.mid(bang + 1));
        if (!cells)
            return std::nullopt;
        address.areas.append(*cells);
    }
    return address;
}

QString BlockAddress::toString() const
{
    QStringList parts;
    for (const CellArea& area : areas)
        parts.append(areaText(area));
    if (parts.isEmpty())
        return {};
    const QString joined = parts.join(u',');
    return sheetName.isEmpty() ? joined : quotedSheetName(sheetName) + u'!' + joined;
}

QString BlockAddress::quotedSheetName(const QString& sheetName)
{
    bool plain = !sheetName.isEmpty() && !sheetName.front().isDigit();
    for (const QChar c : sheetName)
        plain = plain && (c.isLetterOrNumber() || c == u'_' || c == u'.');
    if (plain) {
        // A name that reads as a cell ("A1") must be quoted too.
        int row = 0;
        int column = 0;
        plain = !readCell(sheetName, row, column);
    }
    if (plain)
        return sheetName;
    QString inner = sheetName;
    inner.replace(QStringLiteral("'"), QStringLiteral("''"));
    return u'\'' + inner + u'\'';
}

} // namespace padwell
