#include "blockaddress.h"

#include "cellreference.h"
#include "clitext.h"

namespace padwell::cli {

namespace {

// Splits at the commas that stand outside quoted sheet names.
std::optional<QStringList> splitAreas(const QString& text)
{
    QStringList parts;
    QString current;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == u'\'')
            quoted = !quoted;  // a doubled quote toggles twice and stays inside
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

std::optional<QString> sheetName(const QString& prefix)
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
        const QByteArray latin = corners.at(k).trimmed().toLatin1();
        if (!builtin::CellReference::parse(latin, rows[k], columns[k]))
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

std::optional<BlockAddress> ParseBlockAddress(const QString& text)
{
    const std::optional<QStringList> parts = splitAreas(text.trimmed());
    if (!parts)
        return std::nullopt;
    BlockAddress address;
    bool first = true;
    for (const QString& part : *parts) {
        const qsizetype bang = part.lastIndexOf(u'!');
        std::optional<QString> name;
        if (bang >= 0) {
            name = sheetName(part.left(bang).trimmed());
            if (!name)
                return std::nullopt;
        }
        const std::optional<CellArea> cells = area(part.mid(bang + 1));
        if (!cells)
            return std::nullopt;
        const QString thisSheet = name.value_or(QString());
        if (first) {
            address.sheetName = thisSheet;
        } else if (name && address.sheetName.compare(thisSheet, Qt::CaseInsensitive) != 0) {
            return std::nullopt;
        }
        first = false;
        address.areas.append(*cells);
    }
    return address;
}

Range ResolveBlock(Workbook& workbook, const BlockAddress& address)
{
    if (address.sheetName.isEmpty()) {
        std::shared_ptr<Worksheet> active = workbook.activeSheet();
        if (!active)
            throw Error(ErrorNumber::ObjectNotSupported,
                        QStringLiteral("The active sheet is not a worksheet."));
        return Range(std::move(active), address.areas);
    }
    for (const std::shared_ptr<Worksheet>& sheet : workbook.worksheets()) {
        if (sheet->name().compare(address.sheetName, Qt::CaseInsensitive) == 0)
            return Range(sheet, address.areas);
    }
    throw Error(ErrorNumber::ApplicationDefined, CliText::NoSuchWorksheet(address.sheetName));
}

} // namespace padwell::cli
