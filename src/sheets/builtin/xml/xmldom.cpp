#include "sheets/builtin/xml/xmldom.h"

#include <sstream>

namespace padwell::builtin::XmlDom
{

QByteArray save(const pugi::xml_document& doc)
{
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return QByteArray::fromStdString(out.str());
}

} // namespace padwell::builtin::XmlDom
