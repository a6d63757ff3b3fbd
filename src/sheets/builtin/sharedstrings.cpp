#include "sharedstrings.h"

#include "xmlscanner.h"
#include "xmltext.h"

#include <stdexcept>

namespace padwell::builtin {

// <sst><si><t>plain</t></si>
//      <si><r><rPr>..</rPr><t>rich </t></r><r><t>text</t></r><rPh><t>ignored</t></rPh></si></sst>
SharedStrings::SharedStrings(const QByteArray& xml)
{
    XmlScanner scanner(xml);
    XmlTag tag;
    QString current;
    bool inItem = false;
    int phoneticDepth = 0;
    while (scanner.next(tag)) {
        if (tag.kind == XmlTag::Kind::Other)
            continue;
        const QByteArrayView name = tag.localName();
        if (name == "si") {
            if (tag.kind == XmlTag::Kind::Open) {
                inItem = true;
                current.clear();
            } else {
                m_strings.append(tag.kind == XmlTag::Kind::Close ? current : QString());
                inItem = false;
                current.clear();
            }
        } else if (name == "rPh") {
            if (tag.kind == XmlTag::Kind::Open)
                ++phoneticDepth;
            else if (tag.kind == XmlTag::Kind::Close)
                --phoneticDepth;
        } else if (name == "t" && tag.kind == XmlTag::Kind::Open && inItem) {
            const qsizetype textStart = tag.end;
            const qsizetype textEnd = scanner.skipElement(tag);
            if (textEnd < 0)
                break;
            if (phoneticDepth == 0)
                current += XmlText::unescapeCellText(QByteArrayView(xml).sliced(textStart, textEnd - textStart));
        }
    }
    if (scanner.truncated())
        throw std::runtime_error("the markup is cut off");
}

} // namespace padwell::builtin
