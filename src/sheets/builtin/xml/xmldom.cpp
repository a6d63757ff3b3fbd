#include "sheets/builtin/xml/xmldom.h"

#include <sstream>

namespace padwell::builtin::XmlDom
{

pugi::xml_parse_result load(pugi::xml_document& doc, const QByteArray& xml)
{
    pugi::xml_parse_result result = doc.load_buffer(
        xml.constData(), size_t(xml.size()),
        pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata, pugi::encoding_utf8);
    if (!result)
        return result;
    // Read again as a fragment, the cheapest way, to see what lies beside the root.
    pugi::xml_document outline;
    outline.load_buffer(xml.constData(), size_t(xml.size()),
                        pugi::parse_minimal | pugi::parse_fragment, pugi::encoding_utf8);
    int elements = 0;
    for (pugi::xml_node node = outline.first_child(); node; node = node.next_sibling()) {
        if (node.type() == pugi::node_element && ++elements == 1)
            continue;
        result.status = node.type() == pugi::node_element ? pugi::status_bad_start_element
                                                          : pugi::status_bad_pcdata;
        result.offset = 0;
        doc.reset();
        return result;
    }
    return result;
}

QByteArray save(const pugi::xml_document& doc)
{
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return QByteArray::fromStdString(out.str());
}

} // namespace padwell::builtin::XmlDom
