/*
 * Cuts formula text into tokens in one left-to-right pass, with m_pos as the only cursor into the
 * view. tokenize calls next() until it returns false: next skips spaces, which may add an
 * Intersect token, then picks a reader by the first character and appends what it produced.
 * References, names, functions and Booleans go from readWord or readQuotedSheet to readTarget,
 * which tries whole-row ranges, cells or areas and whole-column ranges before falling back to a
 * name. The position helpers work on a local copy of the position and write it back only on
 * success. The token readers move m_pos only when they return true, so a failed attempt leaves the
 * cursor where it was. reference() reuses the same readers to accept exactly one reference.
 */
#include "formula/tokenizer.h"

#include "formula/reference.h"

#include <charconv>

namespace padwell::formula
{
namespace
{

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Characters of names and unquoted sheet names after the first.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.') ||
           c == QLatin1Char('\\') || c == QLatin1Char('?');
}

bool isWordStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('\\');
}

bool isSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\n') || c == QLatin1Char('\r') ||
           c == QLatin1Char('\t');
}

Token invalid(const char* reason)
{
    Token t;
    t.type = Token::Type::Invalid;
    t.text = QLatin1String(reason);
    return t;
}

} // namespace

std::vector<Token> Tokenizer::tokenize(QStringView text)
{
    Tokenizer tokenizer(text);
    std::vector<Token> tokens;
    // Only a capacity guess of about one token per three characters plus the closing token: 30
    // characters reserve 12.
    tokens.reserve(size_t(text.size() / 3 + 2));
    // next() appends each token itself and stops after the closing token or the first Invalid one.
    while (tokenizer.next(tokens)) {
    }
    return tokens;
}

std::optional<Token> Tokenizer::reference(QStringView text)
{
    // Trimming lets " B2 " pass the whole-text check below.
    Tokenizer tokenizer(text.trimmed());
    Token token;
    if (tokenizer.m_text.isEmpty())
        return std::nullopt;
    const QChar c = tokenizer.at(0);
    bool read = false;
    if (c == QLatin1Char('\''))
        read = tokenizer.readQuotedSheet(token);
    else if (isWordStart(c) || isDigit(c) || c == QLatin1Char('$'))
        read = tokenizer.readWord(token);
    // Only an Area that uses up all of the text counts: "Sheet1!A1:C3" is accepted, "B2+1" stops
    // after B2, and "Sheet1!Total" is a Name, so both give nothing.
    if (!read || token.type != Token::Type::Area || tokenizer.m_pos != tokenizer.m_text.size())
        return std::nullopt;
    return token;
}

// Adds the next token; false once the end or an Invalid token was added.
bool Tokenizer::next(std::vector<Token>& tokens)
{
    skipSpaces(tokens);
    Token token;
    // At the end, a default-constructed Token closes the list and the loop stops.
    if (m_pos >= m_text.size()) {
        tokens.push_back(token);
        return false;
    }
    const QChar c = at(m_pos);
    // Consumes exactly one character for the punctuation tokens.
    auto single = [&](Token::Type type) {
        token.type = type;
        ++m_pos;
        return true;
    };
    bool read = false;
    switch (c.unicode()) {
    case '"':
        read = readString(token);
        break;
    case '#':
        read = readError(token);
        break;
    case '\'':
        read = readQuotedSheet(token);
        break;
    case '(':
        read = single(Token::Type::OpenParen);
        break;
    case ')':
        read = single(Token::Type::CloseParen);
        break;
    case '{':
        read = single(Token::Type::OpenBrace);
        break;
    case '}':
        read = single(Token::Type::CloseBrace);
        break;
    case ',':
        read = single(Token::Type::Comma);
        break;
    case ';':
        read = single(Token::Type::Semicolon);
        break;
    case ':':
        read = single(Token::Type::Colon);
        break;
    case '[':
        // "[1]Sheet!A1" starts with a digit after "[" and is external; any other "[" is taken as
        // structured. read stays false, so this Invalid token ends the list.
        token = invalid(at(m_pos + 1).isDigit() ? "external reference" : "structured reference");
        break;
    case '+':
    case '-':
    case '*':
    case '/':
    case '^':
    case '&':
    case '%':
    case '=':
        read = readOperator(token);
        break;
    case '<':
    case '>':
        read = readComparison(token);
        break;
    default:
        // Digits or "." start a number or a whole-row range. A letter, "_", "\" or "$" starts a
        // word. Any other character leaves read false.
        if (isDigit(c) || c == QLatin1Char('.'))
            read = readNumberOrRows(token);
        else if (isWordStart(c) || c == QLatin1Char('$'))
            read = readWord(token);
    }
    // A reader that already set a specific Invalid reason keeps it. Any other failure, such as an
    // unterminated string or an unknown character, becomes "syntax".
    if (!read && token.type != Token::Type::Invalid)
        token = invalid("syntax");
    tokens.push_back(std::move(token));
    // False for an Invalid token too, so tokenize stops right after it.
    return read;
}

// Spaces are layout, or the intersection operator, which is added as a token of its own.
inline void Tokenizer::skipSpaces(std::vector<Token>& tokens)
{
    // Without leading whitespace there is nothing to skip and no intersection to check.
    if (m_pos >= m_text.size() || !isSpace(at(m_pos)))
        return;
    while (m_pos < m_text.size() && isSpace(at(m_pos)))
        ++m_pos;
    // The Intersect token goes in before the token that follows the spaces: "A1:B5 B2:C3" gives
    // Area, Intersect, Area.
    if (startsIntersection(tokens)) {
        Token t;
        t.type = Token::Type::Intersect;
        tokens.push_back(std::move(t));
    }
}

// + - * / ^ & % =
inline bool Tokenizer::readOperator(Token& token)
{
    using Op = Program::Operator;
    static const Op ops[] = {Op::Add,   Op::Subtract,    Op::Multiply, Op::Divide,
                             Op::Power, Op::Concatenate, Op::Percent,  Op::Equal};
    token.type = Token::Type::Operator;
    // The character's index in the string picks the operator at the same index in ops: "^" is
    // index 4, Power. next() sends only these eight characters here, so the index is never -1.
    token.op = ops[QByteArrayView("+-*/^&%=").indexOf(char(at(m_pos).unicode()))];
    ++m_pos;
    return true;
}

// < <= <> > >=
inline bool Tokenizer::readComparison(Token& token)
{
    using Op = Program::Operator;
    const QChar c = at(m_pos);
    token.type = Token::Type::Operator;
    ++m_pos;
    const QChar next = at(m_pos);
    if (c == QLatin1Char('<') && next == QLatin1Char('>'))
        token.op = Op::NotEqual;
    else if (next == QLatin1Char('='))
        token.op = c == QLatin1Char('<') ? Op::LessEqual : Op::GreaterEqual;
    else
        token.op = c == QLatin1Char('<') ? Op::Less : Op::Greater;
    // Only the two-character operators take a second character. "><" reads as Greater and leaves
    // "<" for the next token.
    if (token.op == Op::NotEqual || token.op == Op::LessEqual || token.op == Op::GreaterEqual)
        ++m_pos;
    return true;
}

// A number, or a range of whole rows ("1:3").
inline bool Tokenizer::readNumberOrRows(Token& token)
{
    qsizetype pos = m_pos;
    // Whole rows are tried first, so "1:3" becomes rows 1 to 3 instead of the number 1 followed by
    // a Colon.
    if (readRowRange(pos, token.area)) {
        token.type = Token::Type::Area;
        m_pos = pos;
        return true;
    }
    return readNumber(token);
}

// A space is the intersection operator only between two reference expressions; elsewhere
// ("A1 + B1", "IF( A1, 1)") it is layout.
bool Tokenizer::startsIntersection(const std::vector<Token>& tokens) const
{
    if (tokens.empty() || m_pos >= m_text.size())
        return false;
    const Token::Type previous = tokens.back().type;
    // Only a token that can end a reference may come before the intersection: an Area, a Name or
    // ")". A Function token is never followed by a space here, because readTarget makes a Function
    // only when "(" follows directly.
    if (previous != Token::Type::Area && previous != Token::Type::Name &&
        previous != Token::Type::CloseParen)
        return false;
    const QChar c = at(m_pos);
    return isWordStart(c) || c == QLatin1Char('$') || c == QLatin1Char('\'');
}

// "text with ""quotes"""
bool Tokenizer::readString(Token& token)
{
    QString text;
    qsizetype pos = m_pos + 1;
    while (pos < m_text.size()) {
        const QChar c = m_text[pos];
        if (c == QLatin1Char('"')) {
            // A doubled quote inside the string stands for one quote: "say ""hi""" reads as say
            // "hi". Without a closing quote the reader returns false.
            if (at(pos + 1) == QLatin1Char('"')) {
                text += c;
                pos += 2;
                continue;
            }
            token.type = Token::Type::Text;
            token.text = std::move(text);
            m_pos = pos + 1;
            return true;
        }
        text += c;
        ++pos;
    }
    return false;
}

bool Tokenizer::readError(Token& token)
{
    static const char* const kLiterals[] = {"#NULL!", "#DIV/0!", "#VALUE!", "#REF!",
                                            "#NAME?", "#NUM!",   "#N/A"};
    for (const char* literal : kLiterals) {
        const QLatin1String l(literal);
        // The literal is matched as a case-insensitive prefix of the rest of the text, so "#n/a"
        // is read as #N/A.
        if (m_text.mid(m_pos).startsWith(l, Qt::CaseInsensitive)) {
            token.type = Token::Type::Error;
            // The dereference relies on errorFromText knowing every literal in this table; its
            // table in value.cpp lists the same seven texts.
            token.error = *errorFromText(QString(l));
            m_pos += l.size();
            return true;
        }
    }
    token = invalid("error literal");
    return false;
}

bool Tokenizer::readNumber(Token& token)
{
    qsizetype pos = m_pos;
    while (isDigit(at(pos)))
        ++pos;
    if (at(pos) == QLatin1Char('.')) {
        ++pos;
        while (isDigit(at(pos)))
            ++pos;
    }
    // ".5" and "5." are numbers, but a lone "." is not.
    if (pos == m_pos + 1 && at(m_pos) == QLatin1Char('.'))
        return false;
    // The exponent is taken only if a digit follows: "1e5" is 100000, but in "2E" only the 2 is
    // read and "E" starts the next token.
    if (at(pos) == QLatin1Char('E') || at(pos) == QLatin1Char('e')) {
        qsizetype e = pos + 1;
        if (at(e) == QLatin1Char('+') || at(e) == QLatin1Char('-'))
            ++e;
        if (isDigit(at(e))) {
            while (isDigit(at(e)))
                ++e;
            pos = e;
        }
    }
    const QByteArray latin = m_text.mid(m_pos, pos - m_pos).toLatin1();
    double value = 0;
    const auto result = std::from_chars(latin.constData(), latin.constData() + latin.size(), value);
    if (result.ec != std::errc() && result.ec != std::errc::result_out_of_range)
        return false;
    // A value too large for a double, such as "1E400", becomes an Invalid token with its own
    // reason instead of a number.
    if (result.ec == std::errc::result_out_of_range) {
        token = invalid("number out of range");
        return false;
    }
    token.type = Token::Type::Number;
    token.number = value;
    m_pos = pos;
    return true;
}

// 'My Sheet'!A1, 'It''s'!B2; '[1]Sheet'!A1 is external, 'Jan:Mar'!A1 is 3-D.
bool Tokenizer::readQuotedSheet(Token& token)
{
    QString name;
    qsizetype pos = m_pos + 1;
    for (;;) {
        // Text that ends before the closing apostrophe is not a sheet name.
        if (pos >= m_text.size())
            return false;
        const QChar c = m_text[pos];
        if (c == QLatin1Char('\'')) {
            // A doubled apostrophe in the name stands for one: 'It''s' becomes It's.
            if (at(pos + 1) == QLatin1Char('\'')) {
                name += c;
                pos += 2;
                continue;
            }
            ++pos;
            break;
        }
        name += c;
        ++pos;
    }
    // A quoted name must be followed directly by "!".
    if (at(pos) != QLatin1Char('!'))
        return false;
    if (name.startsWith(QLatin1Char('['))) {
        token = invalid("external reference");
        return false;
    }
    if (name.contains(QLatin1Char(':'))) {
        token = invalid("3-D reference");
        return false;
    }
    token.sheet = std::move(name);
    token.hasSheet = true;
    m_pos = pos + 1;
    // hasSheet keeps readTarget from turning a qualified word into a function or a Boolean.
    return readTarget(token);
}

// A sheet-qualified reference or name (Sheet1!A1, Data!Total), a reference, a function,
// a name or a Boolean.
bool Tokenizer::readWord(Token& token)
{
    // A word that starts with "$" cannot be a sheet name, so it goes straight to the target.
    if (at(m_pos) != QLatin1Char('$')) {
        qsizetype pos = m_pos;
        while (pos < m_text.size() && isWordChar(m_text[pos]))
            ++pos;
        // "Sheet1!A1" records the sheet as Sheet1 and reads A1 as the target.
        if (at(pos) == QLatin1Char('!')) {
            token.sheet = m_text.mid(m_pos, pos - m_pos).toString();
            token.hasSheet = true;
            m_pos = pos + 1;
            return readTarget(token);
        }
        if (at(pos) == QLatin1Char(':')) {
            // Jan:Mar!A1 names a stack of sheets.
            qsizetype end = pos + 1;
            while (end < m_text.size() && isWordChar(m_text[end]))
                ++end;
            // Needs at least one word character after the colon and then "!". In "A1:B2" no "!"
            // follows, so it falls through to the target.
            if (end > pos + 1 && at(end) == QLatin1Char('!')) {
                token = invalid("3-D reference");
                return false;
            }
        }
    }
    return readTarget(token);
}

// What follows a sheet qualifier, or a reference or name without one.
bool Tokenizer::readTarget(Token& token)
{
    qsizetype pos = m_pos;
    // "#REF!" in place of a target, as in "Sheet1!#REF!", becomes a #REF! error token five
    // characters long.
    if (m_text.mid(pos).startsWith(QLatin1String("#REF!"), Qt::CaseInsensitive)) {
        token.type = Token::Type::Error;
        token.error = ErrorCode::Ref;
        m_pos = pos + 5;
        return true;
    }
    // Each reader works on the local pos, so a failed one leaves it unchanged for the next:
    // "$2:$2" is read as rows, "B7:A1" as an area, and "A:C" as columns.
    if (readRowRange(pos, token.area) || readArea(pos, token.area) ||
        readColumnRange(pos, token.area)) {
        token.type = Token::Type::Area;
        m_pos = pos;
        return true;
    }
    // "Sheet1!+" fails here and becomes "syntax".
    if (!isWordStart(at(pos)))
        return false;
    while (pos < m_text.size() && isWordChar(m_text[pos]))
        ++pos;
    token.text = m_text.mid(m_pos, pos - m_pos).toString();
    m_pos = pos;
    // "Table1[Col]" is rejected with its own reason.
    if (at(pos) == QLatin1Char('[')) {
        token = invalid("structured reference");
        return false;
    }
    // A function needs "(" right after the name and no sheet. "Sheet1!F(" is a Name.
    if (at(pos) == QLatin1Char('(') && !token.hasSheet) {
        token.type = Token::Type::Function;
        return true;
    }
    if (!token.hasSheet) {
        // TRUE and FALSE are matched in any case and stored as 1 and 0 in number.
        if (token.text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0) {
            token.type = Token::Type::Boolean;
            token.number = 1;
            return true;
        }
        if (token.text.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0) {
            token.type = Token::Type::Boolean;
            token.number = 0;
            return true;
        }
    }
    // Any other word is a Name, with or without a sheet, such as "Data!Total".
    token.type = Token::Type::Name;
    return true;
}

// $B or B: column letters up to XFD.
bool Tokenizer::readColumn(qsizetype& pos, int& column) const
{
    qsizetype p = pos;
    if (at(p) == QLatin1Char('$'))
        ++p;
    int letters = 0;
    column = 0;
    // Up to four letters are read so that a fourth one fails the check below instead of being left
    // behind. XFD gives (24*26+6)*26+4 = 16384.
    while (isAsciiLetter(at(p)) && letters < 4) {
        column = column * 26 + (at(p).toUpper().unicode() - 'A' + 1);
        ++p;
        ++letters;
    }
    if (letters == 0 || letters > 3 || column > MaxColumns)
        return false;
    pos = p;
    return true;
}

// $7 or 7: a row from 1 to 1048576.
bool Tokenizer::readRow(qsizetype& pos, int& row) const
{
    qsizetype p = pos;
    if (at(p) == QLatin1Char('$'))
        ++p;
    int digits = 0;
    row = 0;
    // Reading up to eight digits lets a row longer than seven digits fail instead of being cut
    // short. A row of 0 fails the check below.
    while (isDigit(at(p)) && digits < 8) {
        row = row * 10 + (at(p).unicode() - '0');
        ++p;
        ++digits;
    }
    if (digits == 0 || digits > 7 || row < 1 || row > MaxRows)
        return false;
    pos = p;
    return true;
}

// $A$1 or B7, not followed by more of a name.
bool Tokenizer::readCell(qsizetype& pos, int& row, int& column) const
{
    qsizetype p = pos;
    if (!readColumn(p, column) || !readRow(p, row))
        return false;
    // In "LOG10(" the letters and digits form a cell, but the "(" that follows makes it a function
    // name. In "A1B" the extra letter makes the whole a name.
    if (isWordChar(at(p)) || at(p) == QLatin1Char('('))
        return false;
    pos = p;
    return true;
}

// A1 or A1:B2 (the corners in any order).
bool Tokenizer::readArea(qsizetype& pos, padwell::CellArea& area) const
{
    int row = 0, column = 0;
    qsizetype p = pos;
    if (!readCell(p, row, column))
        return false;
    area = {row, column, row, column};
    // The second corner is optional. In "A1:B" it fails, so the area stays A1 and the ":" is read
    // later as a Colon token.
    if (at(p) == QLatin1Char(':')) {
        qsizetype q = p + 1;
        int row2 = 0, column2 = 0;
        if (readCell(q, row2, column2)) {
            // The corners are put in order: "B5:A1" becomes top 1, left 1, bottom 5, right 2.
            area = {std::min(row, row2), std::min(column, column2), std::max(row, row2),
                    std::max(column, column2)};
            p = q;
        }
    }
    pos = p;
    return true;
}

// Whether a whole-column or whole-row range ends at `pos`, not followed by more of a name
// or of a reference.
bool Tokenizer::endsRange(qsizetype pos) const
{
    return !isWordChar(at(pos)) && at(pos) != QLatin1Char('(') && at(pos) != QLatin1Char('$');
}

// A:C, $B:$B
bool Tokenizer::readColumnRange(qsizetype& pos, padwell::CellArea& area) const
{
    int first = 0, second = 0;
    qsizetype p = pos;
    if (!readColumn(p, first) || at(p) != QLatin1Char(':'))
        return false;
    ++p;
    if (!readColumn(p, second) || !endsRange(p))
        return false;
    // "C:A" covers columns 1 to 3 on every row.
    area = {1, std::min(first, second), MaxRows, std::max(first, second)};
    pos = p;
    return true;
}

// 1:3, $2:$2
bool Tokenizer::readRowRange(qsizetype& pos, padwell::CellArea& area) const
{
    int first = 0, second = 0;
    qsizetype p = pos;
    if (!readRow(p, first) || at(p) != QLatin1Char(':'))
        return false;
    ++p;
    if (!readRow(p, second) || !endsRange(p))
        return false;
    // "3:1" covers rows 1 to 3 across every column.
    area = {std::min(first, second), 1, std::max(first, second), MaxColumns};
    pos = p;
    return true;
}

} // namespace padwell::formula
