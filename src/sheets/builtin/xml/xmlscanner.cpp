#include "sheets/builtin/xml/xmlscanner.h"

#include <cstring>

namespace padwell::builtin
{

namespace
{

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

QByteArrayView XmlTag::localName() const
{
    const qsizetype colon = qualifiedName.indexOf(':');
    return colon < 0 ? qualifiedName : qualifiedName.sliced(colon + 1);
}

QByteArrayView XmlTag::prefix() const
{
    const qsizetype colon = qualifiedName.indexOf(':');
    return colon < 0 ? QByteArrayView() : qualifiedName.first(colon + 1);
}

std::optional<QByteArrayView> XmlTag::attribute(QByteArrayView name) const
{
    const char* p = attributes.data();
    const char* end = p + attributes.size();
    while (p < end) {
        while (p < end && isSpace(*p))
            ++p;
        const char* nameStart = p;
        while (p < end && *p != '=' && !isSpace(*p))
            ++p;
        const QByteArrayView attrName(nameStart, p - nameStart);
        while (p < end && isSpace(*p))
            ++p;
        if (p >= end || *p != '=')
            return std::nullopt;
        ++p;
        while (p < end && isSpace(*p))
            ++p;
        if (p >= end || (*p != '"' && *p != '\''))
            return std::nullopt;
        const char quote = *p++;
        const char* valueStart = p;
        while (p < end && *p != quote)
            ++p;
        if (p >= end)
            return std::nullopt;
        if (sameName(attrName, name))
            return QByteArrayView(valueStart, p - valueStart);
        ++p;
    }
    return std::nullopt;
}

bool XmlScanner::next(XmlTag& tag)
{
    const char* base = m_data.data();
    const qsizetype size = m_data.size();
    while (m_pos < size) {
        const void* lt = std::memchr(base + m_pos, '<', size_t(size - m_pos));
        if (!lt) {
            m_pos = size;
            return false;
        }
        const qsizetype start = static_cast<const char*>(lt) - base;
        tag.start = start;
        tag.attributes = {};
        tag.qualifiedName = {};
        tag.kind = XmlTag::Kind::Other;
        auto closeAt = [&](QByteArrayView terminator, qsizetype from) {
            const qsizetype e = m_data.indexOf(terminator, from);
            if (e < 0) {
                m_truncated = true;
                m_pos = size;
                return false;
            }
            tag.end = e + terminator.size();
            m_pos = tag.end;
            return true;
        };
        // Elements are nearly every tag there is: one byte tells them from the rest.
        const char second = start + 1 < size ? base[start + 1] : '\0';
        if (second == '!' || second == '?') {
            const QByteArrayView rest = m_data.sliced(start);
            if (rest.startsWith("<!--"))
                return closeAt("-->", start + 4);
            if (rest.startsWith("<![CDATA["))
                return closeAt("]]>", start + 9);
            if (second == '?')
                return closeAt("?>", start + 2);
            m_sawDoctype = true;
            return closeAt(">", start + 2);
        }
        qsizetype p = start + 1;
        const bool closing = p < size && base[p] == '/';
        if (closing)
            ++p;
        const qsizetype nameStart = p;
        while (p < size && !isSpace(base[p]) && base[p] != '>' && base[p] != '/')
            ++p;
        tag.qualifiedName = QByteArrayView(base + nameStart, p - nameStart);
        const qsizetype attrStart = p;
        char quote = 0;
        while (p < size) {
            const char c = base[p];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                break;
            }
            ++p;
        }
        if (p >= size) {
            m_truncated = true;
            m_pos = size;
            return false;
        }
        tag.end = p + 1;
        m_pos = tag.end;
        if (closing) {
            tag.kind = XmlTag::Kind::Close;
        } else if (p > attrStart && base[p - 1] == '/') {
            tag.kind = XmlTag::Kind::Empty;
            tag.attributes = QByteArrayView(base + attrStart, p - 1 - attrStart);
        } else {
            tag.kind = XmlTag::Kind::Open;
            tag.attributes = QByteArrayView(base + attrStart, p - attrStart);
        }
        return true;
    }
    return false;
}

qsizetype XmlScanner::skipElement(const XmlTag& open)
{
    int depth = 1;
    XmlTag tag;
    while (next(tag)) {
        if (tag.qualifiedName != open.qualifiedName)
            continue;
        if (tag.kind == XmlTag::Kind::Open)
            ++depth;
        else if (tag.kind == XmlTag::Kind::Close && --depth == 0)
            return tag.start;
    }
    return -1;
}

bool XmlScanner::hasDoctype(QByteArrayView data)
{
    XmlScanner scanner(data);
    XmlTag tag;
    while (scanner.next(tag)) {
        if (scanner.sawDoctype())
            return true;
        if (tag.kind != XmlTag::Kind::Other)
            return false;
    }
    return scanner.sawDoctype();
}

} // namespace padwell::builtin
