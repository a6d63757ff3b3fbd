#include "sheets/builtin/calculation/definednames.h"

#include "ground/a1reference.h"
#include "sheets/builtin/xml/xmldom.h"

namespace padwell::builtin
{

namespace
{

// "$A$1", "A:A" or "$3" parts of an area: a cell, a column or a row.
struct Corner {
    int row = 0;    // 0: a whole column
    int column = 0; // 0: a whole row
};

std::optional<Corner> corner(QStringView text)
{
    Corner c;
    if (A1::parse(text, c.row, c.column))
        return c;
    QStringView rest = text.startsWith(u'$') ? text.sliced(1) : text;
    if (rest.isEmpty())
        return std::nullopt;
    bool digits = true, letters = true;
    for (QChar ch : rest) {
        digits = digits && ch.isDigit();
        letters = letters && ((ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z'));
    }
    if (digits) {
        bool ok = false;
        c.row = rest.toInt(&ok);
        return ok && c.row >= 1 && c.row <= MaxRows ? std::optional(c) : std::nullopt;
    }
    if (letters && rest.size() <= 3) {
        for (QChar ch : rest)
            c.column = c.column * 26 + (ch.toUpper().unicode() - u'A' + 1);
        return c.column <= MaxColumns ? std::optional(c) : std::nullopt;
    }
    return std::nullopt;
}

// Splits at commas outside quotes.
QList<QStringView> topLevelParts(QStringView text)
{
    QList<QStringView> parts;
    bool quoted = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\'')
            quoted = !quoted;
        else if (text[i] == u',' && !quoted) {
            parts.append(text.sliced(start, i - start).trimmed());
            start = i + 1;
        }
    }
    parts.append(text.sliced(start).trimmed());
    return parts;
}

} // namespace

DefinedNames::DefinedNames(const QList<QString>& sheetNames, const QList<bool>& worksheets,
                           const pugi::xml_node& workbook)
    : m_sheetNames(sheetNames), m_worksheets(worksheets)
{
    // <definedNames><definedName name="Rates"
    // localSheetId="1">Data!$A$1:$B$9</definedName></definedNames>
    for (pugi::xml_node node : XmlDom::child(workbook, "definedNames").children()) {
        if (node.type() != pugi::node_element || !XmlDom::is(node, "definedName"))
            continue;
        Name name;
        const pugi::xml_attribute local = node.attribute("localSheetId");
        name.scope = local ? local.as_int(-2) : -1;
        name.cells = references(XmlDom::text(node.child_value()));
        m_names[XmlDom::text(node.attribute("name").value()).toUpper()].append(name);
    }
}

int DefinedNames::sheetIndex(QStringView sheetName) const
{
    for (int i = 0; i < m_sheetNames.size(); ++i)
        if (m_sheetNames.at(i).compare(sheetName, Qt::CaseInsensitive) == 0)
            return m_worksheets.value(i) ? i : -1;
    return -1;
}

std::optional<QList<formula::Reference>> DefinedNames::definedName(QStringView name,
                                                                   int sheet) const
{
    const auto it = m_names.constFind(name.toString().toUpper());
    if (it == m_names.cend())
        return std::nullopt;
    for (const Name& n : *it)
        if (n.scope == sheet)
            return n.cells;
    for (const Name& n : *it)
        if (n.scope == -1)
            return n.cells;
    return std::nullopt;
}

std::optional<QList<formula::Reference>> DefinedNames::references(QStringView text) const
{
    text = text.trimmed();
    if (text.startsWith(u'='))
        text = text.sliced(1);
    if (text.startsWith(u'(') && text.endsWith(u')'))
        text = text.sliced(1, text.size() - 2);
    if (text.isEmpty())
        return std::nullopt;
    QList<formula::Reference> list;
    for (QStringView part : topLevelParts(text)) {
        // Sheet!Area, the sheet name quoted when it needs to be ('It''s'!A1).
        QString sheetName;
        QStringView area;
        if (part.startsWith(u'\'')) {
            qsizetype i = 1;
            for (; i < part.size(); ++i) {
                if (part[i] == u'\'') {
                    if (i + 1 < part.size() && part[i + 1] == u'\'') {
                        sheetName += u'\'';
                        ++i;
                        continue;
                    }
                    break;
                }
                sheetName += part[i];
            }
            if (i + 1 >= part.size() || part[i + 1] != u'!')
                return std::nullopt;
            area = part.sliced(i + 2);
        } else {
            const qsizetype bang = part.indexOf(u'!');
            if (bang <= 0)
                return std::nullopt;
            sheetName = part.first(bang).toString();
            area = part.sliced(bang + 1);
        }
        // A workbook in brackets or a 3-D span of sheets is not a plain reference.
        if (sheetName.contains(u'[') || sheetName.contains(u':'))
            return std::nullopt;
        const int sheet = sheetIndex(sheetName);
        if (sheet < 0)
            return std::nullopt;
        const qsizetype colon = area.indexOf(u':');
        const auto first = corner(colon < 0 ? area : area.first(colon));
        const auto last = corner(colon < 0 ? area : area.sliced(colon + 1));
        if (!first || !last || (first->row == 0) != (last->row == 0) ||
            (first->column == 0) != (last->column == 0))
            return std::nullopt;
        if (colon < 0 && (first->row == 0 || first->column == 0))
            return std::nullopt;
        formula::Reference ref;
        ref.sheet = sheet;
        ref.area.top = first->row == 0 ? 1 : std::min(first->row, last->row);
        ref.area.bottom = first->row == 0 ? MaxRows : std::max(first->row, last->row);
        ref.area.left = first->column == 0 ? 1 : std::min(first->column, last->column);
        ref.area.right = first->column == 0 ? MaxColumns : std::max(first->column, last->column);
        list.append(ref);
    }
    return list;
}

} // namespace padwell::builtin
