#pragma once

#include <QByteArrayView>

#include <optional>

namespace padwell::builtin
{

// Whether two names are the same. Names are a few bytes long, and millions of them
// are compared while a large sheet is read: in line, not by a library call.
inline bool sameName(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// One markup item found by XmlScanner, as byte offsets into the scanned buffer.
struct XmlTag {
    enum class Kind { Open, Close, Empty, Other };

    Kind kind = Kind::Other;
    qsizetype start = 0;          // the '<'
    qsizetype end = 0;            // one past the '>'
    QByteArrayView qualifiedName; // with its prefix, as written
    QByteArrayView attributes;    // the raw text between the name and the '>' or '/>'

    // The name without its namespace prefix.
    QByteArrayView localName() const;
    // The prefix with its colon ("x:"), or empty.
    QByteArrayView prefix() const;
    // The raw (still escaped) value of an attribute, matched by its name as written.
    std::optional<QByteArrayView> attribute(QByteArrayView name) const;
    bool is(QByteArrayView local) const { return sameName(localName(), local); }
};

// A forward-only scanner over XML markup: returns tags one after the other without
// building a tree, so a 50 MB sheet costs one pass and no allocation. Text between
// tags is left to the caller (it knows the offsets). Comments, processing
// instructions and CDATA sections come back as Kind::Other. A document type
// declaration is reported through sawDoctype(): the engine refuses such parts, and
// never expands entities.
class XmlScanner
{
public:
    explicit XmlScanner(QByteArrayView data, qsizetype from = 0) : m_data(data), m_pos(from) {}

    // The next tag, or false at the end of the buffer (or at markup cut off).
    bool next(XmlTag& tag);
    qsizetype position() const { return m_pos; }
    void seek(qsizetype pos) { m_pos = pos; }
    bool sawDoctype() const { return m_sawDoctype; }
    bool truncated() const { return m_truncated; }

    // Skips to the end tag matching an Open tag just returned (same qualified name,
    // counting nested tags of that name); returns that end tag's start, or -1.
    qsizetype skipElement(const XmlTag& open);

    // Whether a part's prolog (everything before its first element) holds a DOCTYPE.
    static bool hasDoctype(QByteArrayView data);

private:
    QByteArrayView m_data;
    qsizetype m_pos;
    bool m_sawDoctype = false;
    bool m_truncated = false;
};

} // namespace padwell::builtin
