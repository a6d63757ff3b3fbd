#pragma once

#include <QString>

#include <vector>

namespace padwell::formula
{

// A pattern of the criteria and SEARCH: "?" any one character, "*" any run, "~" takes
// the next character literally ("~*"). Letters match in any case.
class Wildcard
{
public:
    explicit Wildcard(const QString& pattern);

    bool hasWildcards() const { return m_hasWildcards; }
    // Whether a "~" took a character literally: then the pattern's text is not the text
    // it matches.
    bool hasEscapes() const { return m_hasEscapes; }
    // What a pattern without wildcards matches: its text with the escapes taken out.
    QString literalText() const;
    // The whole text matches.
    bool matches(QStringView text) const;
    // The first position from `from` on where a match starts, or -1.
    qsizetype findIn(QStringView text, qsizetype from) const;

private:
    enum class Kind : quint8 { Literal, One, Any };
    struct Piece {
        Kind kind;
        QChar c;
    };

    bool matchAt(QStringView text, qsizetype at, bool wholeText) const;

    std::vector<Piece> m_pieces;
    bool m_hasWildcards = false;
    bool m_hasEscapes = false;
    QString m_literal; // the text with its escapes taken out
};

} // namespace padwell::formula
