#include "support/memoryworkbook.h"

#include <QRegularExpression>

#include <stdexcept>

using namespace padwell::formula;

namespace
{

const QStringList kSheets = {QStringLiteral("Sheet1"), QStringLiteral("Data"),
                             QStringLiteral("It's")};

} // namespace

MemoryWorkbook::MemoryWorkbook(const QStringList& cells)
{
    static const QRegularExpression cell(QStringLiteral("^(?:([\\w']+)!)?([A-Z]+)([0-9]+)=(.*)$"));
    for (const QString& entry : cells) {
        const QRegularExpressionMatch m = cell.match(entry);
        if (!m.hasMatch())
            throw std::invalid_argument(entry.toStdString());
        const int sheet = m.captured(1).isEmpty() ? 0 : sheetIndex(m.captured(1));
        int column = 0;
        for (const QChar c : m.captured(2))
            column = column * 26 + (c.unicode() - 'A' + 1);
        set(sheet, m.captured(3).toInt(), column, parseValue(m.captured(4)));
    }
}

void MemoryWorkbook::set(int sheet, int row, int column, const Value& value)
{
    ++m_revision;
    if (value.isEmpty())
        m_cells.erase({sheet, row, column});
    else
        m_cells[{sheet, row, column}] = value;
}

Value MemoryWorkbook::parseValue(const QString& literal)
{
    if (literal.size() >= 2 && literal.startsWith(QLatin1Char('"')) &&
        literal.endsWith(QLatin1Char('"')))
        return Value::fromText(literal.mid(1, literal.size() - 2));
    if (literal == QLatin1String("TRUE") || literal == QLatin1String("FALSE"))
        return Value::fromBoolean(literal == QLatin1String("TRUE"));
    if (const auto error = errorFromText(literal))
        return Value::fromError(*error);
    if (literal.isEmpty())
        return Value();
    bool ok = false;
    const double number = literal.toDouble(&ok);
    if (!ok)
        throw std::invalid_argument(literal.toStdString());
    return Value::fromNumber(number);
}

QString MemoryWorkbook::describe(const Value& value)
{
    switch (value.kind) {
    case Value::Kind::Empty:
        return QString();
    case Value::Kind::Number:
        return QString::number(value.number, 'g', 15);
    case Value::Kind::Text:
        return QLatin1Char('"') + value.text + QLatin1Char('"');
    case Value::Kind::Boolean:
        return value.number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case Value::Kind::Error:
        return errorText(value.error);
    }
    return QString();
}

Value MemoryWorkbook::cellValue(int sheet, int row, int column)
{
    ++reads;
    const auto found = m_cells.find({sheet, row, column});
    return found == m_cells.end() ? Value() : found->second;
}

padwell::CellArea MemoryWorkbook::usedArea(int sheet)
{
    padwell::CellArea area{1, 1, 1, 1};
    for (const auto& [key, value] : m_cells) {
        if (std::get<0>(key) != sheet)
            continue;
        area.bottom = std::max(area.bottom, std::get<1>(key));
        area.right = std::max(area.right, std::get<2>(key));
    }
    return area;
}

void MemoryWorkbook::forEachValue(int sheet, const padwell::CellArea& area,
                                  const std::function<void(int, int, const Value&)>& visit)
{
    for (auto it = m_cells.lower_bound({sheet, area.top, 0}); it != m_cells.end(); ++it) {
        const auto& [s, row, column] = it->first;
        if (s != sheet || row > area.bottom)
            break;
        if (column >= area.left && column <= area.right)
            visit(row, column, it->second);
    }
}

int MemoryWorkbook::sheetIndex(QStringView sheetName) const
{
    for (int i = 0; i < kSheets.size(); ++i) {
        if (sheetName.compare(kSheets[i], Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

std::optional<QList<Reference>> MemoryWorkbook::definedName(QStringView name, int sheet) const
{
    if (name.compare(QLatin1String("Rates"), Qt::CaseInsensitive) == 0)
        return QList<Reference>{{1, {1, 1, 3, 1}}};
    if (name.compare(QLatin1String("Total"), Qt::CaseInsensitive) == 0)
        return QList<Reference>{{0, {1, 2, 1, 2}}};
    if (name.compare(QLatin1String("Local"), Qt::CaseInsensitive) == 0 && sheet == 1)
        return QList<Reference>{{1, {1, 2, 1, 2}}};
    if (name.compare(QLatin1String("Both"), Qt::CaseInsensitive) == 0)
        return QList<Reference>{{0, {1, 1, 1, 1}}, {0, {2, 2, 2, 2}}};
    return std::nullopt;
}
