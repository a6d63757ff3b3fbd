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
};

} // namespace padwell::formula
