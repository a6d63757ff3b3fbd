#include "sheets/builtin/package/relationships.h"

#include "sheets/builtin/package/package.h"
#include "sheets/builtin/xml/xmldom.h"

#include <QSet>
#include <QStringList>

#include <stdexcept>

namespace padwell::builtin
{

bool Relationship::hasType(QStringView last) const
{
    return type.endsWith(u'/' + last.toString(), Qt::CaseInsensitive);
}

QString Relationships::partFor(const QString& source)
{
    const qsizetype slash = source.lastIndexOf(u'/');
    if (source.isEmpty())
        return QStringLiteral("_rels/.rels");
    if (slash < 0)
        return QStringLiteral("_rels/") + source + QStringLiteral(".rels");
    return source.left(slash) + QStringLiteral("/_rels/") + source.mid(slash + 1) +
           QStringLiteral(".rels");
}

// Targets are relative to the source part's folder ("worksheets/sheet1.xml",
// "../media/image1.png") or absolute within the package ("/xl/styles.xml").
QString Relationships::resolve(const QString& source, const QString& target)
{
    QString path = target;
    path.replace(u'\\', u'/');
    QStringList parts;
    if (!path.startsWith(u'/')) {
        const qsizetype slash = source.lastIndexOf(u'/');
        if (slash > 0)
            parts = source.left(slash).split(u'/', Qt::SkipEmptyParts);
    }
    for (const QString& segment : path.split(u'/', Qt::SkipEmptyParts)) {
        if (segment == QLatin1String("."))
            continue;
        if (segment == QLatin1String("..")) {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts.append(segment);
    }
    return Package::normalized(parts.join(u'/'));
}

Relationships::Relationships(const QByteArray& xml, const QString& source)
{
    pugi::xml_document doc;
    const pugi::xml_parse_result result = XmlDom::load(doc, xml);
    if (!result)
        throw std::runtime_error(result.description());
    for (pugi::xml_node node : XmlDom::root(doc).children()) {
        if (node.type() != pugi::node_element || !XmlDom::is(node, "Relationship"))
            continue;
        Relationship rel;
        rel.id = XmlDom::text(node.attribute("Id").value());
        rel.type = XmlDom::text(node.attribute("Type").value());
        rel.external = QString::fromUtf8(node.attribute("TargetMode").value())
                           .compare(QLatin1String("External"), Qt::CaseInsensitive) == 0;
        const QString target = XmlDom::text(node.attribute("Target").value());
        rel.target = rel.external ? target : resolve(source, target);
        m_all.append(rel);
    }
}

std::optional<Relationship> Relationships::byId(const QString& id) const
{
    for (const Relationship& rel : m_all)
        if (rel.id == id)
            return rel;
    return std::nullopt;
}

std::optional<Relationship> Relationships::firstOfType(QStringView last) const
{
    for (const Relationship& rel : m_all)
        if (rel.hasType(last))
            return rel;
    return std::nullopt;
}

QByteArray Relationships::withoutTarget(const QByteArray& xml, const QString& source,
                                        const QString& target)
{
    pugi::xml_document doc;
    if (!XmlDom::load(doc, xml))
        return xml;
    pugi::xml_node root = XmlDom::root(doc);
    for (pugi::xml_node node = root.first_child(); node;) {
        pugi::xml_node next = node.next_sibling();
        if (node.type() == pugi::node_element && XmlDom::is(node, "Relationship") &&
            QString::fromUtf8(node.attribute("TargetMode").value()).isEmpty() &&
            resolve(source, XmlDom::text(node.attribute("Target").value())) ==
                Package::normalized(target))
            root.remove_child(node);
        node = next;
    }
    return XmlDom::save(doc);
}

QByteArray Relationships::withAdded(const QByteArray& xml, const QString& type,
                                    const QString& target, QString& id)
{
    pugi::xml_document doc;
    if (xml.isEmpty() || !XmlDom::load(doc, xml)) {
        doc.reset();
        XmlDom::load(
            doc, QByteArrayLiteral(
                     "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                     "<Relationships "
                     "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"/>"));
    }
    pugi::xml_node root = XmlDom::root(doc);
    QSet<QString> taken;
    for (pugi::xml_node node : root.children())
        if (node.type() == pugi::node_element)
            taken.insert(XmlDom::text(node.attribute("Id").value()));
    int n = 1;
    while (taken.contains(QStringLiteral("rId%1").arg(n)))
        ++n;
    id = QStringLiteral("rId%1").arg(n);
    pugi::xml_node rel = root.append_child((XmlDom::prefix(root) + "Relationship").constData());
    rel.append_attribute("Id") = id.toUtf8().constData();
    rel.append_attribute("Type") = type.toUtf8().constData();
    rel.append_attribute("Target") = target.toUtf8().constData();
    return XmlDom::save(doc);
}

} // namespace padwell::builtin
