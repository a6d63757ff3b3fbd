/*
 * Reads a stylesheet into a table of cell formats (number format id and horizontal alignment) and
 * keeps the parsed pugixml document so it can be edited and written back. The constructor indexes
 * each xf of cellXfs into m_xfs and, at the same index, its node into m_xfNodes. Number-format
 * lookups try the custom numFmts first, then the built-in table. withNumberFormat is the public
 * call that edits: it may create a document, fill in required sections through complete(),
 * register a numFmt and append a cloned xf, and it sets the modified flag that bytes() reflects.
 * An out-of-range xf index reads as format 0 throughout.
 */
#include "sheets/builtin/sheet/styles.h"

#include "sheets/builtin/xml/xmldom.h"

#include <cstring>
#include <stdexcept>

namespace padwell::builtin
{

namespace
{

// Folds the horizontal values into four alignments: fill and justify read as Left, and
// centerContinuous and distributed as Center. Anything else is General, including a missing
// attribute, for which pugixml gives an empty string.
HorizontalAlignment alignmentFrom(const char* value)
{
    const QByteArrayView v(value);
    if (v == "left" || v == "fill" || v == "justify")
        return HorizontalAlignment::Left;
    if (v == "center" || v == "centerContinuous" || v == "distributed")
        return HorizontalAlignment::Center;
    if (v == "right")
        return HorizontalAlignment::Right;
    return HorizontalAlignment::General;
}

// The first built-in id whose code is `code`.
int builtinIdOf(const QString& code)
{
    // Checks the built-in ids 0 to 49 in ascending order, so when two ids share a code the lowest
    // one wins; gives -1 when none matches.
    for (int id = 0; id <= 49; ++id)
        if (numberformat::builtinFormatCode(id) == code)
            return id;
    return -1;
}

// The element and all below it in the namespace the stylesheet binds to `prefix`.
void withPrefix(pugi::xml_node node, const QByteArray& prefix)
{
    // Renames only element nodes and recurses only into child elements, so text nodes are left as
    // they are. It is used on default fragments that were parsed without a prefix.
    node.set_name((prefix + node.name()).constData());
    for (pugi::xml_node child : node.children())
        if (child.type() == pugi::node_element)
            withPrefix(child, prefix);
}

} // namespace

// m_xfs starts with one General format so that clampXf has an index 0 to fall back to; m_doc stays
// null until a format is cloned.
Styles::Styles() : m_xfs{CellFormat{}} {}

Styles::~Styles() = default;
Styles::Styles(Styles&&) noexcept = default;
Styles& Styles::operator=(Styles&&) noexcept = default;

// <styleSheet>
//   <numFmts count="1"><numFmt numFmtId="164" formatCode="0.000"/></numFmts>
//   ...
//   <cellXfs count="2"><xf numFmtId="0" fontId="0" .../><xf numFmtId="164" ...>
//     <alignment horizontal="center"/></xf></cellXfs>
Styles::Styles(const QByteArray& xml) : m_doc(std::make_unique<pugi::xml_document>())
{
    const pugi::xml_parse_result result = XmlDom::load(*m_doc, xml);
    if (!result)
        throw std::runtime_error(result.description());
    const pugi::xml_node sheet = XmlDom::root(*m_doc);
    // A numFmt without numFmtId is stored under -1. A later numFmt with the same id replaces the
    // earlier code, as QHash::insert does.
    for (pugi::xml_node fmt : XmlDom::child(sheet, "numFmts").children())
        if (XmlDom::is(fmt, "numFmt"))
            m_customFormats.insert(fmt.attribute("numFmtId").as_int(-1),
                                   XmlDom::text(fmt.attribute("formatCode").value()));
    m_cellXfs = XmlDom::child(sheet, "cellXfs");
    // Only xf elements count, so whitespace and comment nodes do not shift the index that a cell's
    // s attribute points to; m_xfs and m_xfNodes grow together and share indexes.
    for (pugi::xml_node xf : m_cellXfs.children()) {
        if (xf.type() != pugi::node_element || !XmlDom::is(xf, "xf"))
            continue;
        CellFormat format;
        format.numFmtId = xf.attribute("numFmtId").as_int(0);
        format.horizontal =
            alignmentFrom(XmlDom::child(xf, "alignment").attribute("horizontal").value());
        m_xfs.append(format);
        m_xfNodes.append(xf);
    }
    // A missing or empty cellXfs still yields one General format. m_xfNodes then stays empty until
    // complete() adds a node.
    if (m_xfs.isEmpty())
        m_xfs.append(CellFormat{});
}

int Styles::numberFormatId(int xf) const
{
    return m_xfs.at(clampXf(xf)).numFmtId;
}

// A custom numFmt wins over a built-in one with the same id. An id with no code anywhere reads as
// General.
QString Styles::numberFormatCode(int xf) const
{
    const int id = numberFormatId(xf);
    const auto custom = m_customFormats.constFind(id);
    if (custom != m_customFormats.constEnd())
        return *custom;
    const QString builtin = numberformat::builtinFormatCode(id);
    return builtin.isEmpty() ? QStringLiteral("General") : builtin;
}

const numberformat::NumberFormat& Styles::numberFormat(int xf) const
{
    xf = clampXf(xf);
    // m_parsed grows lazily to the highest xf asked for: asking for xf 7 first makes 8 slots and
    // parses only slot 7.
    if (m_parsed.size() <= size_t(xf))
        m_parsed.resize(size_t(xf) + 1);
    std::unique_ptr<numberformat::NumberFormat>& parsed = m_parsed[size_t(xf)];
    if (!parsed)
        parsed = std::make_unique<numberformat::NumberFormat>(
            numberformat::NumberFormat::parse(numberFormatCode(xf)));
    return *parsed;
}

HorizontalAlignment Styles::horizontalAlignment(int xf) const
{
    return m_xfs.at(clampXf(xf)).horizontal;
}

int Styles::numberFormatIdFor(const QString& code)
{
    // The text code maps straight to 49. After that come an existing custom numFmt with the same
    // code, then a built-in id with that code; a new numFmt is written only when all of these
    // fail.
    if (code == QLatin1String("@"))
        return 49;
    for (auto it = m_customFormats.cbegin(); it != m_customFormats.cend(); ++it)
        if (it.value() == code)
            return it.key();
    const int builtin = builtinIdOf(code);
    if (builtin >= 0)
        return builtin;
    // A new id is 164 or one past the largest custom id, whichever is larger: with customs 164 and
    // 170 the new one gets 171.
    int id = 164;
    for (auto it = m_customFormats.cbegin(); it != m_customFormats.cend(); ++it)
        id = std::max(id, it.key() + 1);
    pugi::xml_node sheet = XmlDom::root(*m_doc);
    pugi::xml_node numFmts = XmlDom::child(sheet, "numFmts");
    const QByteArray prefix = XmlDom::prefix(sheet);
    // A stylesheet without numFmts gets one as its first child, which is where the schema places
    // it.
    if (!numFmts)
        numFmts = sheet.prepend_child((prefix + "numFmts").constData());
    pugi::xml_node fmt = numFmts.append_child((prefix + "numFmt").constData());
    fmt.append_attribute("numFmtId") = id;
    fmt.append_attribute("formatCode") = code.toUtf8().constData();
    // count is recounted from the numFmt children rather than incremented, so a wrong or missing
    // count in the file ends up matching.
    int count = 0;
    for (pugi::xml_node n : numFmts.children())
        count += XmlDom::is(n, "numFmt") ? 1 : 0;
    if (!numFmts.attribute("count"))
        numFmts.append_attribute("count");
    numFmts.attribute("count") = count;
    m_customFormats.insert(id, code);
    return id;
}

int Styles::withNumberFormat(int xf, const QString& code)
{
    xf = clampXf(xf);
    if (code != QLatin1String("@"))
        return findOrCloneWithNumberFormat(xf, code);
    // For the text code the answer is cached in m_textFormatOf, indexed by xf, so the frequent
    // per-cell request avoids building the string key that m_clones needs.
    if (size_t(xf) < m_textFormatOf.size() && m_textFormatOf[size_t(xf)] >= 0)
        return m_textFormatOf[size_t(xf)];
    const int result = findOrCloneWithNumberFormat(xf, code);
    if (m_textFormatOf.size() <= size_t(xf))
        m_textFormatOf.resize(size_t(xf) + 1, -1);
    m_textFormatOf[size_t(xf)] = result;
    return result;
}

// Every index a cell format holds must resolve: a stylesheet that lacks fonts,
// fills, borders or cell formats (some producers write none, or an empty
// <styleSheet/>) gets the defaults the application writes, each in its place in the
// schema's order and with the stylesheet's own prefix, before a format is added.
void Styles::complete()
{
    pugi::xml_node sheet = XmlDom::root(*m_doc);
    const QByteArray prefix = XmlDom::prefix(sheet);
    static const char* const kOrder[] = {"numFmts",      "fonts",   "fills",      "borders",
                                         "cellStyleXfs", "cellXfs", "cellStyles", "dxfs",
                                         "tableStyles",  "colors",  "extLst"};
    auto container = [&](const char* local) {
        pugi::xml_node node = XmlDom::child(sheet, local);
        if (node)
            return node;
        // Before the first element that the schema puts after it.
        bool later = false;
        // Walks kOrder; once `local` has been passed, the first later container that exists is the
        // insertion point. For example, creating fills when only fonts and cellXfs exist places it
        // before cellXfs.
        for (const char* each : kOrder) {
            if (later) {
                if (pugi::xml_node next = XmlDom::child(sheet, each))
                    return sheet.insert_child_before((prefix + local).constData(), next);
            }
            later = later || std::strcmp(each, local) == 0;
        }
        return sheet.append_child((prefix + local).constData());
    };
    // Adds the defaults to a container without an element of `item`; returns
    // whether it did.
    auto ensure = [&](const char* local, const char* item,
                      std::initializer_list<const char*> defaults) {
        pugi::xml_node node = container(local);
        // A container that already holds one item is left untouched, even when its count attribute
        // is wrong.
        if (XmlDom::child(node, item))
            return false;
        int count = 0;
        for (const char* xml : defaults) {
            pugi::xml_document fragment;
            // Each default is parsed as its own unprefixed document and then copied in; withPrefix
            // renames the copy when the stylesheet uses a prefix.
            XmlDom::load(fragment, QByteArray(xml));
            pugi::xml_node added = node.append_copy(fragment.document_element());
            if (!prefix.isEmpty())
                withPrefix(added, prefix);
            ++count;
        }
        if (!node.attribute("count"))
            node.append_attribute("count");
        node.attribute("count") = count;
        return true;
    };
    bool changed =
        ensure("fonts", "font",
               {"<font><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font>"});
    // Each ensure call sits before the ||, so it still runs after changed has become true.
    changed = ensure("fills", "fill",
                     {"<fill><patternFill patternType=\"none\"/></fill>",
                      "<fill><patternFill patternType=\"gray125\"/></fill>"}) ||
              changed;
    changed = ensure("borders", "border",
                     {"<border><left/><right/><top/><bottom/><diagonal/></border>"}) ||
              changed;
    changed = ensure("cellStyleXfs", "xf",
                     {"<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"}) ||
              changed;
    // When cellXfs gains its default xf, the cached container and node list are pointed at it, so
    // index 0 of m_xfNodes matches index 0 of m_xfs.
    if (ensure("cellXfs", "xf",
               {"<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"})) {
        changed = true;
        m_cellXfs = XmlDom::child(sheet, "cellXfs");
        m_xfNodes = {XmlDom::child(m_cellXfs, "xf")};
    }
    // The cell style the default cell formats belong to, as the application names it.
    changed = ensure("cellStyles", "cellStyle",
                     {"<cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/>"}) ||
              changed;
    m_modified = m_modified || changed;
}

int Styles::findOrCloneWithNumberFormat(int xf, const QString& code)
{
    // Nothing is cloned when xf already shows this code, or when the text format is asked for and
    // xf already uses id 49.
    if (numberFormatCode(xf) == code || (code == QLatin1String("@") && numberFormatId(xf) == 49))
        return xf;
    // Clones are keyed by the source xf and the code, for example "3/0.00", so a repeated request
    // returns the same new xf.
    const QString key = QString::number(xf) + u'/' + code;
    const auto known = m_clones.constFind(key);
    if (known != m_clones.constEnd())
        return *known;

    // A workbook without styles gets a minimal stylesheet in the main namespace, which complete()
    // then fills in.
    if (!m_doc) {
        m_doc = std::make_unique<pugi::xml_document>();
        XmlDom::load(*m_doc,
                     QByteArrayLiteral(
                         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                         "<styleSheet "
                         "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"/>"));
    }
    // complete() runs first so that cellXfs and m_xfNodes hold a node for each format before the
    // clone below reads them.
    complete();
    const int id = numberFormatIdFor(code);
    // Copying the source xf carries over its font, fill, border, alignment and protection. An xf
    // index with no stored node gets a bare element instead.
    pugi::xml_node clone = xf >= m_xfNodes.size() ? m_cellXfs.append_child("xf")
                                                  : m_cellXfs.append_copy(m_xfNodes.at(xf));
    if (!clone.attribute("numFmtId"))
        clone.append_attribute("numFmtId");
    clone.attribute("numFmtId") = id;
    if (!clone.attribute("applyNumberFormat"))
        clone.append_attribute("applyNumberFormat");
    clone.attribute("applyNumberFormat") = "1";
    if (!m_cellXfs.attribute("count"))
        m_cellXfs.append_attribute("count");
    // count becomes the new total: the existing nodes plus this clone.
    m_cellXfs.attribute("count") = int(m_xfNodes.size() + 1);

    // The in-memory format keeps the source's alignment with the new id. It becomes the last
    // index, so every existing s attribute keeps its meaning.
    CellFormat format = m_xfs.at(xf);
    format.numFmtId = id;
    m_xfs.append(format);
    m_xfNodes.append(clone);
    const int newXf = int(m_xfs.size() - 1);
    m_clones.insert(key, newXf);
    m_modified = true;
    return newXf;
}

QByteArray Styles::bytes() const
{
    // Without a document (none was read and none was created by cloning), the result is empty.
    return m_doc ? XmlDom::save(*m_doc) : QByteArray();
}

} // namespace padwell::builtin
