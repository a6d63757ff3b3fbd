/*
 * Converts between a Qt item selection, lists of 1-based rectangular cell areas and address text
 * such as Sheet1!A1:B2,C4. Selection ranges are shifted from 0-based indexes to 1-based and then
 * merged. format quotes the sheet name if needed and joins the areas with commas. parse splits at
 * unquoted commas, requires every sheet prefix to name the same sheet, and normalizes reversed
 * corners.
 */
#include "blockaddress.h"

#include "cellreference.h"

#include <QItemSelection>
#include <QStringList>

namespace padwell::builtin::BlockAddress {

namespace {

// True only when both areas span exactly the same columns and touch vertically, or the same rows
// and touch horizontally, so their union stays a rectangle; A1:B2 and A3:B4 join, A1:B2 and A4:B4
// do not.
bool joinable(const CellArea& a, const CellArea& b)
{
    const bool sameColumns = a.left == b.left && a.right == b.right;
    const bool sameRows = a.top == b.top && a.bottom == b.bottom;
    return (sameColumns && (a.bottom + 1 == b.top || b.bottom + 1 == a.top))
        || (sameRows && (a.right + 1 == b.left || b.right + 1 == a.left));
}

bool contains(const CellArea& outer, const CellArea& inner)
{
    return outer.top <= inner.top && outer.left <= inner.left && outer.bottom >= inner.bottom
        && outer.right >= inner.right;
}

CellArea joined(const CellArea& a, const CellArea& b)
{
    return {std::min(a.top, b.top), std::min(a.left, b.left), std::max(a.bottom, b.bottom),
            std::max(a.right, b.right)};
}

QString areaText(const CellArea& area)
{
    const QByteArray topLeft = CellReference::name(area.top, area.left);
    if (area.top == area.bottom && area.left == area.right)
        return QString::fromLatin1(topLeft);
    return QString::fromLatin1(topLeft + ':' + CellReference::name(area.bottom, area.right));
}

// Splits at commas outside quoted sheet names.
QStringList splitAreas(const QString& text)
{
    QStringList parts;
    QString current;
    bool quoted = false;
    for (const QChar c : text) {
        // A doubled quote inside a quoted name toggles twice, so the state after it is still
        // quoted and a comma there stays inside the name.
        if (c == u'\'')
            quoted = !quoted;
        if (c == u',' && !quoted) {
            parts.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    parts.append(current);
    return parts;
}

std::optional<QString> sheetPrefix(const QString& prefix)
{
    // A quoted prefix loses its outer quotes and has doubled quotes turned back into single ones;
    // an empty quoted name is rejected, as is an unquoted one holding a quote.
    if (prefix.size() >= 2 && prefix.startsWith(u'\'') && prefix.endsWith(u'\'')) {
        QString inner = prefix.mid(1, prefix.size() - 2);
        if (inner.isEmpty())
            return std::nullopt;
        return inner.replace(QStringLiteral("''"), QStringLiteral("'"));
    }
    if (prefix.isEmpty() || prefix.contains(u'\''))
        return std::nullopt;
    return prefix;
}

bool cellAt(const QString& text, int& row, int& column)
{
    const QByteArray latin = text.trimmed().toLatin1();
    // Rejects blank text and references outside rows 1..kMaxRows or columns 1..kMaxColumns.
    return !text.trimmed().isEmpty() && CellReference::parse(latin, row, column) && row >= 1
        && row <= CellReference::kMaxRows && column >= 1 && column <= CellReference::kMaxColumns;
}

} // namespace

QList<CellArea> areasFromSelection(const QItemSelection& selection)
{
    QList<CellArea> areas;
    for (const QItemSelectionRange& range : selection) {
        if (range.isValid())
            areas.append({range.top() + 1, range.left() + 1, range.bottom() + 1, range.right() + 1});
    }
    // Each merge restarts the scan from the beginning, because a grown area may now join or
    // contain one already passed. Every merge removes an area, so the loop ends after at most n-1
    // merges.
    bool again = true;
    while (again) {
        again = false;
        for (qsizetype i = 0; i < areas.size() && !again; ++i) {
            for (qsizetype j = i + 1; j < areas.size() && !again; ++j) {
                if (contains(areas[i], areas[j]) || joinable(areas[i], areas[j])) {
                    areas[i] = joined(areas[i], areas[j]);
                    areas.removeAt(j);
                    again = true;
                } else if (contains(areas[j], areas[i])) {
                    areas[i] = areas[j];
                    areas.removeAt(j);
                    again = true;
                }
            }
        }
    }
    return areas;
}

QString quotedSheetName(const QString& sheetName)
{
    // A bare name must be nonempty, must not start with a digit, and may hold only letters,
    // digits, '_' and '.'. Anything else is quoted with inner quotes doubled, so Bob's becomes
    // 'Bob''s'.
    bool plain = !sheetName.isEmpty() && !sheetName.front().isDigit();
    for (const QChar c : sheetName)
        plain = plain && (c.isLetterOrNumber() || c == u'_' || c == u'.');
    if (plain) {
        // A name that reads as a cell ("A1") must be quoted too.
        int row = 0;
        int column = 0;
        plain = !CellReference::parse(sheetName.toLatin1(), row, column);
    }
    if (plain)
        return sheetName;
    QString inner = sheetName;
    inner.replace(QStringLiteral("'"), QStringLiteral("''"));
    return u'\'' + inner + u'\'';
}

QString format(const QString& sheetName, const QList<CellArea>& areas)
{
    QStringList parts;
    for (const CellArea& area : areas)
        parts.append(areaText(area));
    // An empty area list gives an empty string, with no sheet prefix.
    if (parts.isEmpty())
        return {};
    return quotedSheetName(sheetName) + u'!' + parts.join(u',');
}

std::optional<Parsed> parse(const QString& text)
{
    Parsed parsed;
    bool sheetNamed = false;
    for (QString part : splitAreas(text)) {
        part = part.trimmed();
        // Uses the last '!' so that a '!' inside a quoted sheet name stays part of the prefix.
        const qsizetype bang = part.lastIndexOf(u'!');
        if (bang >= 0) {
            const std::optional<QString> name = sheetPrefix(part.left(bang).trimmed());
            // The first prefix fixes the sheet, and any later prefix must match it. Parts without
            // a prefix are accepted under that sheet.
            if (!name || (sheetNamed && *name != parsed.sheetName))
                return std::nullopt;
            parsed.sheetName = *name;
            sheetNamed = true;
            part = part.mid(bang + 1);
        }
        const qsizetype colon = part.indexOf(u':');
        int top = 0, left = 0, bottom = 0, right = 0;
        if (colon < 0) {
            if (!cellAt(part, top, left))
                return std::nullopt;
            bottom = top;
            right = left;
        } else if (!cellAt(part.left(colon), top, left) || !cellAt(part.mid(colon + 1), bottom, right)) {
            return std::nullopt;
        }
        // Corners are stored normalized, so B3:A1 gives top 1, left 1, bottom 3, right 2.
        parsed.areas.append({std::min(top, bottom), std::min(left, right), std::max(top, bottom),
                             std::max(left, right)});
    }
    return parsed;
}

} // namespace padwell::builtin::BlockAddress
