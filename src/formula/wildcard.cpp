/*
 * Compiles a pattern once into pieces: a case-folded literal character, one any-character or one
 * any-run. It also records whether the pattern had wildcards or escapes, and its text with the
 * escapes taken out. matchAt walks the pieces along the text and keeps one backtrack point.
 * matches anchors a match at both ends of the text, and findIn tries each start position in turn.
 */
#include "formula/wildcard.h"

namespace padwell::formula
{
namespace
{

QChar folded(QChar c)
{
    return c.toCaseFolded();
}

} // namespace

Wildcard::Wildcard(const QString& pattern)
{
    m_pieces.reserve(size_t(pattern.size()));
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        // Only "*", "?" and "~" can be escaped: in "~a" the "~" stays a literal character.
        if (c == QLatin1Char('~') && i + 1 < pattern.size() &&
            (pattern[i + 1] == QLatin1Char('*') || pattern[i + 1] == QLatin1Char('?') ||
             pattern[i + 1] == QLatin1Char('~'))) {
            m_hasEscapes = true;
            m_literal += pattern[i + 1];
            m_pieces.push_back({Kind::Literal, folded(pattern[++i])});
            continue;
        }
        m_literal += c;
        // Wildcard characters also go into m_literal, so literalText only gives the matched text
        // when there are no wildcards.
        if (c == QLatin1Char('*')) {
            m_pieces.push_back({Kind::Any, c});
            m_hasWildcards = true;
        } else if (c == QLatin1Char('?')) {
            m_pieces.push_back({Kind::One, c});
            m_hasWildcards = true;
        } else {
            m_pieces.push_back({Kind::Literal, folded(c)});
        }
    }
}

QString Wildcard::literalText() const
{
    return m_literal;
}

bool Wildcard::matches(QStringView text) const
{
    return matchAt(text, 0, true);
}

qsizetype Wildcard::findIn(QStringView text, qsizetype from) const
{
    // Starts up to and including the end of the text, so a pattern that can match nothing, such as
    // "*", is found at the end.
    for (qsizetype at = from; at <= text.size(); ++at) {
        if (matchAt(text, at, false))
            return at;
    }
    return -1;
}

// Iterative matching with one backtrack point for the last "*": linear in practice and
// never recursive, whatever the pattern.
bool Wildcard::matchAt(QStringView text, qsizetype at, bool wholeText) const
{
    size_t p = 0;
    qsizetype t = at;
    size_t starPiece = size_t(-1);
    qsizetype starText = 0;
    for (;;) {
        if (p == m_pieces.size()) {
            // For findIn a prefix match is enough. For matches, text left over falls through to
            // the backtrack below.
            if (!wholeText || t == text.size())
                return true;
        } else if (m_pieces[p].kind == Kind::Any) {
            starPiece = p++;
            starText = t;
            continue;
        } else if (t < text.size() &&
                   (m_pieces[p].kind == Kind::One || m_pieces[p].c == folded(text[t]))) {
            ++p;
            ++t;
            continue;
        }
        // The last "*" takes one more character and matching resumes after it. For "*b" on "ab",
        // the first try fails on "a" and the retry from 1 matches.
        if (starPiece == size_t(-1) || starText >= text.size())
            return false;
        p = starPiece + 1;
        t = ++starText;
    }
}

} // namespace padwell::formula
