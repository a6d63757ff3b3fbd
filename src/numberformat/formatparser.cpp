// Format code -> sections of tokens. The grammar is the application's:
//   section (";" section){0,3}, each section a run of
//   "quoted text" | \x | _x | *x | [condition] | [colour] | [$sym-locale] | [h] [mm] [ss]
//   | 0 # ? . , % E+ / @ General | date and time codes | any other character as itself.

#include "numberformat/formatsection.h"

#include <algorithm>

namespace padwell::numberformat::detail
{
namespace
{

bool isDateTimeKind(TokenKind k)
{
    return k >= TokenKind::Year2 && k <= TokenKind::ElapsedSeconds;
}

bool isHourKind(TokenKind k)
{
    return k == TokenKind::Hour || k == TokenKind::Hour2 || k == TokenKind::ElapsedHours;
}

bool isSecondKind(TokenKind k)
{
    return k == TokenKind::Second || k == TokenKind::Second2 || k == TokenKind::ElapsedSeconds;
}

bool startsWithNoCase(const QString& s, qsizetype at, QLatin1String word)
{
    return s.mid(at, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

void appendLiteral(std::vector<Token>& tokens, const QString& text)
{
    if (!tokens.empty() && tokens.back().kind == TokenKind::Literal) {
        tokens.back().text += text;
        return;
    }
    Token t;
    t.kind = TokenKind::Literal;
    t.text = text;
    tokens.push_back(std::move(t));
}

void appendToken(std::vector<Token>& tokens, TokenKind kind, char16_t symbol = 0, int count = 0)
{
    Token t;
    t.kind = kind;
    t.symbol = symbol;
    t.count = count;
    tokens.push_back(std::move(t));
}

bool parseCondition(const QString& body, Condition& condition)
{
    using Op = Condition::Op;
    qsizetype i = 0;
    if (body.startsWith(QLatin1String("<="))) {
        condition.op = Op::LessEqual;
        i = 2;
    } else if (body.startsWith(QLatin1String(">="))) {
        condition.op = Op::GreaterEqual;
        i = 2;
    } else if (body.startsWith(QLatin1String("<>"))) {
        condition.op = Op::NotEqual;
        i = 2;
    } else if (body.startsWith(QLatin1Char('<'))) {
        condition.op = Op::Less;
        i = 1;
    } else if (body.startsWith(QLatin1Char('>'))) {
        condition.op = Op::Greater;
        i = 1;
    } else if (body.startsWith(QLatin1Char('='))) {
        condition.op = Op::Equal;
        i = 1;
    } else
        return false;
    bool ok = false;
    condition.bound = body.mid(i).trimmed().toDouble(&ok);
    return ok;
}

// "[...]": a condition, an elapsed time field, a currency/locale tag, or a colour and
// other tags that change nothing in the text.
bool parseBracket(const QString& body, Section& section)
{
    if (body.isEmpty())
        return true;
    const QChar first = body.at(0);
    if (first == QLatin1Char('<') || first == QLatin1Char('>') || first == QLatin1Char('='))
        return parseCondition(body, section.condition);
    if (first == QLatin1Char('$')) {
        // [$€-407]: the symbol before the dash is shown; the locale after it is not.
        const qsizetype dash = body.indexOf(QLatin1Char('-'));
        const QString symbol = body.mid(1, dash < 0 ? -1 : dash - 1);
        if (!symbol.isEmpty())
            appendLiteral(section.tokens, symbol);
        return true;
    }
    const QChar lower = first.toLower();
    if (lower == QLatin1Char('h') || lower == QLatin1Char('m') || lower == QLatin1Char('s')) {
        bool same = true;
        for (QChar c : body)
            same = same && c.toLower() == lower;
        if (same) {
            const TokenKind kind = lower == QLatin1Char('h')   ? TokenKind::ElapsedHours
                                   : lower == QLatin1Char('m') ? TokenKind::ElapsedMinutes
                                                               : TokenKind::ElapsedSeconds;
            appendToken(section.tokens, kind, 0, int(body.size()));
            return true;
        }
    }
    return true; // colours, [ColorN], [DBNum1] and the like
}

TokenKind dateKind(QChar letter, int run)
{
    switch (letter.toLower().unicode()) {
    case 'y':
        return run <= 2 ? TokenKind::Year2 : TokenKind::Year4;
    case 'e':
        return TokenKind::Year4;
    case 'm':
        return run == 1   ? TokenKind::Month
               : run == 2 ? TokenKind::Month2
               : run == 3 ? TokenKind::MonthAbbr
               : run == 5 ? TokenKind::MonthLetter
                          : TokenKind::MonthFull;
    case 'd':
        return run == 1   ? TokenKind::Day
               : run == 2 ? TokenKind::Day2
               : run == 3 ? TokenKind::DayAbbr
                          : TokenKind::DayFull;
    case 'h':
        return run == 1 ? TokenKind::Hour : TokenKind::Hour2;
    default:
        return run == 1 ? TokenKind::Second : TokenKind::Second2;
    }
}

// "quoted text": its characters as a literal; false when the quote is not closed.
bool takeQuoted(const QString& code, qsizetype& i, std::vector<Token>& tokens)
{
    const qsizetype close = code.indexOf(QLatin1Char('"'), i + 1);
    if (close < 0)
        return false;
    if (close > i + 1)
        appendLiteral(tokens, code.mid(i + 1, close - i - 1));
    i = close + 1;
    return true;
}

// \x shows x, _x leaves a space, *x repeats x to the width; at the very end of the code
// each stands for nothing.
void takeEscape(const QString& code, qsizetype& i, std::vector<Token>& tokens)
{
    const char16_t u = code.at(i).unicode();
    if (i + 1 >= code.size()) {
        ++i;
        return;
    }
    if (u == '\\')
        appendLiteral(tokens, code.mid(i + 1, 1));
    else if (u == '_')
        appendLiteral(tokens, QStringLiteral(" "));
    else
        appendToken(tokens, TokenKind::Fill, code.at(i + 1).unicode());
    i += 2;
}

// "[...]"; false when the bracket is not closed or its body is not understood.
bool takeBracket(const QString& code, qsizetype& i, Section& section)
{
    const qsizetype close = code.indexOf(QLatin1Char(']'), i + 1);
    if (close < 0)
        return false;
    if (!parseBracket(code.mid(i + 1, close - i - 1), section))
        return false;
    i = close + 1;
    return true;
}

// The symbols of a number: placeholders, a fixed denominator after the fraction bar,
// . , % / @ and E+ E-. False, taking nothing, at any other character.
bool takeNumberSymbol(const QString& code, qsizetype& i, Section& section)
{
    std::vector<Token>& tokens = section.tokens;
    const char16_t u = code.at(i).unicode();
    if (u >= '1' && u <= '9' && !tokens.empty() && tokens.back().kind == TokenKind::FractionBar) {
        int denominator = 0;
        while (i < code.size() && code.at(i).isDigit() && denominator < 100000000)
            denominator = denominator * 10 + (code.at(i++).unicode() - '0');
        appendToken(tokens, TokenKind::Denominator, 0, denominator);
        return true;
    }
    if ((u == 'E' || u == 'e') && i + 1 < code.size() &&
        (code.at(i + 1) == QLatin1Char('+') || code.at(i + 1) == QLatin1Char('-'))) {
        appendToken(tokens, TokenKind::Exponent, code.at(i + 1).unicode(), u == 'e' ? 1 : 0);
        i += 2;
        return true;
    }
    switch (u) {
    case '0':
    case '#':
    case '?':
        appendToken(tokens, TokenKind::Digit, u);
        break;
    case '.':
        appendToken(tokens, TokenKind::DecimalPoint);
        break;
    case ',':
        appendToken(tokens, TokenKind::Comma);
        break;
    case '%':
        appendToken(tokens, TokenKind::Percent);
        break;
    case '/':
        appendToken(tokens, TokenKind::FractionBar);
        break;
    case '@':
        appendToken(tokens, TokenKind::Text);
        section.hasText = true;
        break;
    default:
        return false;
    }
    ++i;
    return true;
}

// General, AM/PM, A/P and the runs of date and time letters (yy, mmm, dddd, h, ss...).
// False, taking nothing, at any other character.
bool takeWord(const QString& code, qsizetype& i, Section& section)
{
    std::vector<Token>& tokens = section.tokens;
    const QChar c = code.at(i);
    if (startsWithNoCase(code, i, QLatin1String("General"))) {
        appendToken(tokens, TokenKind::General);
        i += 7;
        return true;
    }
    if (startsWithNoCase(code, i, QLatin1String("AM/PM"))) {
        appendToken(tokens, TokenKind::AmPm);
        section.twelveHour = true;
        i += 5;
        return true;
    }
    if (startsWithNoCase(code, i, QLatin1String("A/P"))) {
        appendToken(tokens, TokenKind::AP, c.unicode());
        section.twelveHour = true;
        i += 3;
        return true;
    }
    const char16_t lower = c.toLower().unicode();
    if (lower == 'y' || lower == 'm' || lower == 'd' || lower == 'h' || lower == 's' ||
        lower == 'e') {
        qsizetype end = i + 1;
        while (end < code.size() && code.at(end).toLower() == c.toLower())
            ++end;
        appendToken(tokens, dateKind(c, int(end - i)), 0, int(end - i));
        i = end;
        return true;
    }
    return false;
}

// Splits one section into tokens; false on an unclosed quote or bracket.
bool tokenize(const QString& code, qsizetype& i, Section& section)
{
    while (i < code.size()) {
        const char16_t u = code.at(i).unicode();
        if (u == ';')
            return true;
        if (u == '"') {
            if (!takeQuoted(code, i, section.tokens))
                return false;
        } else if (u == '\\' || u == '_' || u == '*') {
            takeEscape(code, i, section.tokens);
        } else if (u == '[') {
            if (!takeBracket(code, i, section))
                return false;
        } else if (!takeNumberSymbol(code, i, section) && !takeWord(code, i, section)) {
            appendLiteral(section.tokens, QString(code.at(i)));
            ++i;
        }
    }
    return true;
}

void resolveMinutes(std::vector<Token>& tokens)
{
    for (size_t i = 0; i < tokens.size(); ++i) {
        Token& t = tokens[i];
        if (t.kind != TokenKind::Month && t.kind != TokenKind::Month2)
            continue;
        bool minute = false;
        for (size_t j = i; j-- > 0;) {
            if (isDateTimeKind(tokens[j].kind)) {
                minute = isHourKind(tokens[j].kind);
                break;
            }
        }
        for (size_t j = i + 1; !minute && j < tokens.size(); ++j) {
            if (isDateTimeKind(tokens[j].kind)) {
                minute = isSecondKind(tokens[j].kind);
                break;
            }
        }
        if (minute)
            t.kind = t.kind == TokenKind::Month ? TokenKind::Minute : TokenKind::Minute2;
    }
}

// In a date or time section only ".0", ".00", ".000" after seconds mean something;
// every other number symbol is shown as itself.
void analyseDateTime(Section& s)
{
    resolveMinutes(s.tokens);
    std::vector<Token> tokens;
    tokens.reserve(s.tokens.size());
    for (size_t i = 0; i < s.tokens.size(); ++i) {
        const Token& t = s.tokens[i];
        if (t.kind == TokenKind::DecimalPoint && i + 1 < s.tokens.size() &&
            s.tokens[i + 1].kind == TokenKind::Digit && s.tokens[i + 1].symbol == '0') {
            int digits = 0;
            while (i + 1 < s.tokens.size() && s.tokens[i + 1].kind == TokenKind::Digit &&
                   s.tokens[i + 1].symbol == '0') {
                ++digits;
                ++i;
            }
            digits = std::min(digits, 3);
            s.subSecondDigits = std::max(s.subSecondDigits, digits);
            appendToken(tokens, TokenKind::SubSecond, 0, digits);
            continue;
        }
        if (isDateTimeKind(t.kind) || t.kind == TokenKind::Fill) {
            s.elapsed = s.elapsed || t.kind == TokenKind::ElapsedHours ||
                        t.kind == TokenKind::ElapsedMinutes || t.kind == TokenKind::ElapsedSeconds;
            tokens.push_back(t);
            continue;
        }
        switch (t.kind) {
        case TokenKind::Literal:
            appendLiteral(tokens, t.text);
            break;
        case TokenKind::Digit:
            appendLiteral(tokens, QString(QChar(t.symbol)));
            break;
        case TokenKind::DecimalPoint:
            appendLiteral(tokens, QStringLiteral("."));
            break;
        case TokenKind::Comma:
            appendLiteral(tokens, QStringLiteral(","));
            break;
        case TokenKind::Percent:
            appendLiteral(tokens, QStringLiteral("%"));
            break;
        case TokenKind::FractionBar:
            appendLiteral(tokens, QStringLiteral("/"));
            break;
        case TokenKind::Denominator:
            appendLiteral(tokens, QString::number(t.count));
            break;
        case TokenKind::Exponent:
            appendLiteral(tokens, QString(QChar(t.count ? 'e' : 'E')) + QChar(t.symbol));
            break;
        default:
            tokens.push_back(t);
            break;
        }
    }
    s.tokens = std::move(tokens);
}

void turnIntoLiteral(Token& t, const QString& text)
{
    t.kind = TokenKind::Literal;
    t.text = text;
}

// Commas: between integer placeholders, a thousands separator; after the last digit
// placeholder before the decimal point or the end, each divides by 1000; before any
// placeholder, a literal comma.
void resolveCommas(Section& s)
{
    bool digitSeen = false;
    bool pointSeen = false;
    for (size_t i = 0; i < s.tokens.size(); ++i) {
        Token& t = s.tokens[i];
        if (t.kind == TokenKind::Digit)
            digitSeen = true;
        else if (t.kind == TokenKind::DecimalPoint || t.kind == TokenKind::Exponent)
            pointSeen = true;
        if (t.kind != TokenKind::Comma)
            continue;
        if (!digitSeen) {
            turnIntoLiteral(t, QStringLiteral(","));
            continue;
        }
        bool separator = false;
        if (!pointSeen) {
            for (size_t j = i + 1; j < s.tokens.size(); ++j) {
                const TokenKind k = s.tokens[j].kind;
                if (k == TokenKind::Digit) {
                    separator = true;
                    break;
                }
                if (k != TokenKind::Comma && k != TokenKind::Literal)
                    break;
            }
        }
        if (separator)
            s.thousands = true;
        else
            ++s.scaleCommas;
    }
}

bool contains(const std::vector<Token>& tokens, TokenKind kind)
{
    return std::any_of(tokens.begin(), tokens.end(),
                       [kind](const Token& t) { return t.kind == kind; });
}

// The first "/" with a digit placeholder before it and a placeholder or a fixed
// denominator after it; -1 when there is none.
int findFractionBar(const std::vector<Token>& tokens)
{
    for (size_t i = 1; i + 1 < tokens.size(); ++i) {
        if (tokens[i].kind == TokenKind::FractionBar && tokens[i - 1].kind == TokenKind::Digit &&
            (tokens[i + 1].kind == TokenKind::Digit ||
             tokens[i + 1].kind == TokenKind::Denominator))
            return int(i);
    }
    return -1;
}

// Percent signs are counted; a "/" other than the fraction bar, and a fixed denominator
// when there is no bar, are shown as they are.
void resolvePercentsAndBars(Section& s, int bar)
{
    for (Token& t : s.tokens) {
        if (t.kind == TokenKind::Percent)
            ++s.percents;
        else if (t.kind == TokenKind::FractionBar && (bar < 0 || &t != &s.tokens[size_t(bar)]))
            turnIntoLiteral(t, QStringLiteral("/"));
        else if (t.kind == TokenKind::Denominator && bar < 0)
            turnIntoLiteral(t, QString::number(t.count));
    }
}

// The numerator is the run of placeholders just before the bar, the whole part any
// placeholders before that, the denominator the placeholders or the fixed number just
// after the bar. Points, and placeholders after the denominator, are shown as they are.
void analyseFraction(Section& s, size_t bar)
{
    std::vector<Token>& tokens = s.tokens;
    s.kind = SectionKind::Fraction;
    size_t i = bar;
    while (i > 0 && tokens[i - 1].kind == TokenKind::Digit) {
        tokens[--i].role = DigitRole::Numerator;
        ++s.numeratorDigits;
    }
    for (size_t j = 0; j < i; ++j) {
        if (tokens[j].kind == TokenKind::Digit) {
            tokens[j].role = DigitRole::Integer;
            s.fractionHasInteger = true;
            ++s.integerDigits;
        } else if (tokens[j].kind == TokenKind::DecimalPoint) {
            turnIntoLiteral(tokens[j], QStringLiteral("."));
        }
    }
    for (size_t j = bar + 1; j < tokens.size(); ++j) {
        if (tokens[j].kind == TokenKind::Denominator) {
            s.fixedDenominator = std::max(1, tokens[j].count);
            break;
        }
        if (tokens[j].kind != TokenKind::Digit)
            break;
        tokens[j].role = DigitRole::Denominator;
        ++s.denominatorDigits;
    }
    for (size_t j = bar + 1; j < tokens.size(); ++j) {
        if (tokens[j].kind == TokenKind::Digit && tokens[j].role != DigitRole::Denominator)
            turnIntoLiteral(tokens[j], QString(QChar(tokens[j].symbol)));
        else if (tokens[j].kind == TokenKind::DecimalPoint)
            turnIntoLiteral(tokens[j], QStringLiteral("."));
    }
    s.denominatorDigits = std::min(s.denominatorDigits, 7);
}

// Placeholders before the decimal point are the integer part, those after it the
// decimals, those after the exponent sign the exponent's digits; a second point, or a
// second exponent sign, is shown as itself.
void analyseDecimal(Section& s, bool scientific)
{
    s.kind = scientific ? SectionKind::Scientific : SectionKind::Decimal;
    DigitRole role = DigitRole::Integer;
    bool pointSeen = false;
    for (Token& t : s.tokens) {
        if (t.kind == TokenKind::DecimalPoint) {
            if (pointSeen || role == DigitRole::Exponent) {
                turnIntoLiteral(t, QStringLiteral("."));
                continue;
            }
            pointSeen = true;
            role = DigitRole::Decimal;
        } else if (t.kind == TokenKind::Exponent) {
            if (role == DigitRole::Exponent)
                turnIntoLiteral(t, QString(QChar(t.count ? 'e' : 'E')) + QChar(t.symbol));
            role = DigitRole::Exponent;
        } else if (t.kind == TokenKind::Digit) {
            t.role = role;
            if (role == DigitRole::Integer)
                ++s.integerDigits;
            else if (role == DigitRole::Decimal)
                ++s.decimalDigits;
            else
                ++s.exponentDigits;
        }
    }
    s.engineering = scientific && s.integerDigits > 1;
}

void analyseNumber(Section& s)
{
    const bool hasGeneral = contains(s.tokens, TokenKind::General);
    const bool hasExponent = contains(s.tokens, TokenKind::Exponent);
    const bool hasDigit = contains(s.tokens, TokenKind::Digit);
    const int bar = findFractionBar(s.tokens);
    resolveCommas(s);
    resolvePercentsAndBars(s, bar);
    if (hasGeneral)
        s.kind = SectionKind::General;
    else if (!hasDigit && s.hasText)
        s.kind = SectionKind::Text;
    else if (bar >= 0 && !hasExponent)
        analyseFraction(s, size_t(bar));
    else
        analyseDecimal(s, hasExponent);
}

void analyse(Section& s)
{
    bool dateTime = false;
    for (const Token& t : s.tokens)
        dateTime = dateTime || isDateTimeKind(t.kind);
    if (dateTime) {
        s.kind = SectionKind::DateTime;
        analyseDateTime(s);
    } else {
        analyseNumber(s);
    }
}

} // namespace

bool Condition::matches(double value) const
{
    switch (op) {
    case Op::None:
        return true;
    case Op::Less:
        return value < bound;
    case Op::LessEqual:
        return value <= bound;
    case Op::Greater:
        return value > bound;
    case Op::GreaterEqual:
        return value >= bound;
    case Op::Equal:
        return value == bound;
    case Op::NotEqual:
        return value != bound;
    }
    return true;
}

bool Condition::acceptsOnlyNegatives() const
{
    return (op == Op::Less && bound <= 0) || (op == Op::LessEqual && bound < 0) ||
           (op == Op::Equal && bound < 0);
}

bool parseSections(const QString& code, std::vector<Section>& sections)
{
    sections.clear();
    qsizetype i = 0;
    for (;;) {
        if (sections.size() == 4)
            return false;
        Section section;
        if (!tokenize(code, i, section))
            return false;
        analyse(section);
        sections.push_back(std::move(section));
        if (i >= code.size())
            return true;
        ++i; // the ';'
    }
}

} // namespace padwell::numberformat::detail
