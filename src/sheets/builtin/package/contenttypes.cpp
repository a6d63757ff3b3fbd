#include "sheets/builtin/package/contenttypes.h"

#include "sheets/builtin/package/package.h"
#include "sheets/builtin/xml/xmldom.h"

namespace padwell::builtin
{

ContentTypes::ContentTypes(const QByteArray& xml)
{
    pugi::xml_document doc;
    if (!XmlDom::load(doc, xml))
        return;
    for (pugi::xml_node node : XmlDom::root(doc).children()) {
        if (XmlDom::is(node, "Override"))
            m_overrides.insert(
                Package::normalized(XmlDom::text(node.attribute("PartName").value())),
                XmlDom::text(node.attribute("ContentType").value()));
        else if (XmlDom::is(node, "Default"))
            m_defaults.insert(XmlDom::text(node.attribute("Extension").value()).toLower(),
                              XmlDom::text(node.attribute("ContentType").value()));
    }
}

QString ContentTypes::of(const QString& part) const
{
    const QString name = Package::normalized(part);
    const auto it = m_overrides.constFind(name);
    if (it != m_overrides.constEnd())
        return *it;
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : m_defaults.value(name.mid(dot + 1));
}

QByteArray ContentTypes::withoutOverride(const QByteArray& xml, const QString& part)
{
    pugi::xml_document doc;
    if (!XmlDom::load(doc, xml))
        return xml;
    pugi::xml_node root = XmlDom::root(doc);
    for (pugi::xml_node node = root.first_child(); node;) {
        pugi::xml_node next = node.next_sibling();
        if (XmlDom::is(node, "Override") &&
            Package::normalized(XmlDom::text(node.attribute("PartName").value())) ==
                Package::normalized(part))
            root.remove_child(node);
        node = next;
    }
    return XmlDom::save(doc);
}

QByteArray ContentTypes::withOverride(const QByteArray& xml, const QString& part,
                                      const QString& type)
{
    pugi::xml_document doc;
    if (!XmlDom::load(doc, withoutOverride(xml, part)))
        return xml;
    pugi::xml_node root = XmlDom::root(doc);
    pugi::xml_node node = root.append_child((XmlDom::prefix(root) + "Override").constData());
    node.append_attribute("PartName") = (u'/' + part).toUtf8().constData();
    node.append_attribute("ContentType") = type.toUtf8().constData();
    return XmlDom::save(doc);
}

} // namespace padwell::builtin
