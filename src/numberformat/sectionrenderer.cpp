// Rendering one section of a parsed format code.

#include "numberformat/decimaldigits.h"
#include "numberformat/formatsection.h"
#include "numberformat/numberformat.h"

#include <charconv>
#include <cmath>

namespace padwell::numberformat::detail
{
namespace
{

const char* const kMonthNames[12] = {"January",   "February", "March",    "April",
                                     "May",       "June",     "July",     "August",
                                     "September", "October",  "November", "December"};
const char* const kDayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                  "Thursday", "Friday", "Saturday"};

double power(double base, int exponent)
{
    double result = 1;
    for (int i = 0; i < exponent; ++i)
        result *= base;
    return result;
}

// A run of digits, most significant first, to be laid out right-aligned over a run of
// integer placeholders: the first placeholder takes every digit that has no place of
// its own; "0" pads with zeros, "?" with spaces, "#" with nothing.
struct IntegerLayout {
    const char* digits = nullptr;
    int length = 0;
    int placeholders = 0;
    bool thousands = false;
    int next = 0; // placeholders laid out so far

    void separatorAfter(int position, QString& out) const
    {
        if (thousands && position > 0 && position % 3 == 0)
            out += QLatin1Char(',');
    }

    void appendAll(QString& out) const
    {
        for (int q = length - 1; q >= 0; --q) {
            out += QLatin1Char(digits[length - 1 - q]);
            separatorAfter(q, out);
        }
    }

    void place(char16_t symbol, QString& out)
    {
        const int position = placeholders - 1 - next;
        if (next++ == 0) {
            for (int q = length - 1; q > position; --q) {
                out += QLatin1Char(digits[length - 1 - q]);
                separatorAfter(q, out);
            }
        }
        if (position < length) {
            out += QLatin1Char(digits[length - 1 - position]);
        } else if (symbol == '0') {
            out += QLatin1Char('0');
        } else {
            if (symbol == '?')
                out += QLatin1Char(' ');
            return;
        }
        separatorAfter(position, out);
    }
};

// Decimal placeholders: the digits after the point, left-aligned; past the last
// significant digit "0" shows 0, "?" a space and "#" nothing.
void placeDecimal(char16_t symbol, char digit, bool significant, QString& out)
{
    if (significant)
        out += QLatin1Char(digit);
    else if (symbol == '0')
        out += QLatin1Char('0');
    else if (symbol == '?')
        out += QLatin1Char(' ');
}

struct IntegerDigits {
    char buffer[320];
    int length = 0;

    explicit IntegerDigits(const DecimalDigits& d)
    {
        for (int i = 0; i < d.pointPosition && i < int(sizeof buffer); ++i)
            buffer[length++] = d.at(i);
    }
    explicit IntegerDigits(long long value)
    {
        if (value != 0)
            length = int(std::to_chars(buffer, buffer + sizeof buffer, value).ptr - buffer);
    }
};

// Shared by the decimal and scientific forms: integer and decimal placeholders over
// rounded digits, and the pieces every number section may hold.
void renderPlaceholders(const Section& s, const DecimalDigits& d, int exponent, QString& out)
{
    const IntegerDigits integer(d);
    IntegerLayout layout{integer.buffer, integer.length, s.integerDigits, s.thousands};
    const int lastSignificant = d.count - d.pointPosition - 1; // index among decimals
    int decimalIndex = 0;

    const IntegerDigits exponentDigits(static_cast<long long>(std::abs(exponent)));
    IntegerLayout exponentLayout{exponentDigits.buffer, exponentDigits.length, s.exponentDigits,
                                 false};

    for (const Token& t : s.tokens) {
        switch (t.kind) {
        case TokenKind::Literal:
            out += t.text;
            break;
        case TokenKind::Percent:
            out += QLatin1Char('%');
            break;
        case TokenKind::DecimalPoint:
            if (s.integerDigits == 0)
                layout.appendAll(out);
            out += QLatin1Char('.');
            break;
        case TokenKind::Digit:
            if (t.role == DigitRole::Integer)
                layout.place(t.symbol, out);
            else if (t.role == DigitRole::Decimal) {
                placeDecimal(t.symbol, d.at(d.pointPosition + decimalIndex),
                             decimalIndex <= lastSignificant, out);
                ++decimalIndex;
            } else if (t.role == DigitRole::Exponent)
                exponentLayout.place(t.symbol, out);
            break;
        case TokenKind::Exponent:
            out += QLatin1Char(t.count ? 'e' : 'E');
            if (exponent < 0)
                out += QLatin1Char('-');
            else if (t.symbol == '+')
                out += QLatin1Char('+');
            break;
        default:
            break;
        }
    }
}

void renderDecimal(const Section& s, double value, QString& out)
{
    DecimalDigits d = DecimalDigits::of(value);
    d.roundToDecimals(s.decimalDigits);
    renderPlaceholders(s, d, 0, out);
}

// With one integer placeholder the mantissa has one integer digit. With several, the
// exponent is a multiple of their count, and the mantissa takes 1 to that many integer
// digits: "##0.0E+0" is engineering notation (12.3E+3, 123.5E+3), and "00.0E+0" shows
// 12345 as 01.2E+4.
void renderScientific(const Section& s, double value, QString& out)
{
    DecimalDigits d = DecimalDigits::of(value);
    int exponent = 0;
    DecimalDigits mantissa = d;
    if (!d.isZero()) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            const int magnitude = d.pointPosition - 1;
            int integerPlaces;
            if (s.engineering) {
                const int period = s.integerDigits;
                exponent =
                    (magnitude >= 0 ? magnitude / period : -((-magnitude + period - 1) / period)) *
                    period;
                integerPlaces = magnitude - exponent + 1;
            } else {
                integerPlaces = s.integerDigits;
                exponent = magnitude - integerPlaces + 1;
            }
            mantissa = d;
            mantissa.pointPosition = integerPlaces;
            mantissa.roundToDecimals(s.decimalDigits);
            if (mantissa.isZero() || mantissa.pointPosition == integerPlaces)
                break;
            // rounding carried into a new digit (9.99 -> 10.0): one power of ten more
            d = mantissa;
            d.pointPosition = magnitude + 2;
        }
    }
    renderPlaceholders(s, mantissa, exponent, out);
}

void bestFraction(double x, long long maxDenominator, long long& numerator, long long& denominator)
{
    long long p0 = 0, q0 = 1, p1 = 1, q1 = 0;
    double rest = x;
    for (int step = 0; step < 64; ++step) {
        const double whole = std::floor(rest);
        if (whole > 1e15)
            break;
        const long long a = static_cast<long long>(whole);
        const long long p2 = a * p1 + p0, q2 = a * q1 + q0;
        if (q2 > maxDenominator) {
            const long long k = (maxDenominator - q0) / q1;
            const long long ps = k * p1 + p0, qs = k * q1 + q0;
            if (std::fabs(x - double(ps) / double(qs)) < std::fabs(x - double(p1) / double(q1))) {
                p1 = ps;
                q1 = qs;
            }
            break;
        }
        p0 = p1;
        q0 = q1;
        p1 = p2;
        q1 = q2;
        const double fraction = rest - whole;
        if (fraction < 1e-10)
            break;
        rest = 1.0 / fraction;
    }
    numerator = p1;
    denominator = q1 == 0 ? 1 : q1;
}

// A value as a fraction format splits it: the whole part (zero without placeholders for
// one), then the rest as the nearest fraction whose denominator has at most as many
// digits as the placeholders, or the fixed denominator.
struct FractionParts {
    double whole = 0;
    long long numerator = 0;
    long long denominator = 1;
};

FractionParts splitFraction(const Section& s, double value)
{
    FractionParts parts;
    parts.whole = s.fractionHasInteger ? std::floor(value) : 0;
    const double rest = value - parts.whole;
    if (s.fixedDenominator > 0) {
        parts.denominator = s.fixedDenominator;
        parts.numerator = std::llround(rest * double(parts.denominator));
    } else {
        long long maxDenominator = 1;
        for (int i = 0; i < std::max(1, s.denominatorDigits); ++i)
            maxDenominator *= 10;
        bestFraction(rest, maxDenominator - 1, parts.numerator, parts.denominator);
    }
    if (s.fractionHasInteger && parts.numerator >= parts.denominator) {
        parts.whole += double(parts.numerator / parts.denominator);
        parts.numerator %= parts.denominator;
    }
    return parts;
}

// Denominator placeholders take its digits left-aligned; past them "?" pads with a space,
// "0" with a zero, "#" with nothing. The last counted placeholder is followed by the
// digits that have no place of their own. A blank fraction shows a space for each.
struct DenominatorLayout {
    const char* digits = nullptr;
    int length = 0;
    int placeholders = 0;
    bool blank = false;
    int next = 0; // placeholders laid out so far

    void place(char16_t symbol, QString& out)
    {
        if (blank)
            out += QLatin1Char(' ');
        else if (next < length)
            out += QLatin1Char(digits[next]);
        else if (symbol == '?')
            out += QLatin1Char(' ');
        else if (symbol == '0')
            out += QLatin1Char('0');
        if (++next == placeholders) {
            for (int i = next; i < length; ++i)
                out += QLatin1Char(digits[i]);
        }
    }
};

// "# ?/?": a whole part, then the rest as a fraction (see FractionParts). A whole
// number shows blanks where the fraction would stand; "?/?" alone keeps the whole part
// inside the numerator.
void renderFraction(const Section& s, double value, QString& out)
{
    value *= power(100, s.percents);
    if (value > 1e15) {
        out += formatGeneral(value);
        return;
    }
    const FractionParts parts = splitFraction(s, value);
    const bool blankFraction = s.fractionHasInteger && parts.numerator == 0;
    const long long wholeValue = static_cast<long long>(parts.whole);
    const IntegerDigits wholeDigits(wholeValue);
    static const char zero[] = "0";
    IntegerLayout wholeLayout{wholeDigits.buffer, wholeDigits.length, s.integerDigits, s.thousands};
    // a value that is zero through and through still shows its 0
    if (blankFraction && wholeValue == 0) {
        wholeLayout.digits = zero;
        wholeLayout.length = 1;
    }
    const IntegerDigits numeratorDigits(parts.numerator);
    IntegerLayout numeratorLayout{numeratorDigits.buffer, numeratorDigits.length, s.numeratorDigits,
                                  false};
    if (parts.numerator == 0 && !blankFraction) {
        numeratorLayout.digits = zero;
        numeratorLayout.length = 1;
    }
    const IntegerDigits denominatorDigits(parts.denominator);
    DenominatorLayout denominatorLayout{denominatorDigits.buffer, denominatorDigits.length,
                                        s.denominatorDigits, blankFraction};

    for (const Token& t : s.tokens) {
        switch (t.kind) {
        case TokenKind::Literal:
            out += t.text;
            break;
        case TokenKind::Percent:
            out += QLatin1Char('%');
            break;
        case TokenKind::FractionBar:
            out += QLatin1Char(blankFraction ? ' ' : '/');
            break;
        case TokenKind::Denominator:
            if (blankFraction)
                out += QString(int(denominatorDigits.length), QLatin1Char(' '));
            else
                out += QLatin1String(denominatorDigits.buffer, denominatorDigits.length);
            break;
        case TokenKind::Digit:
            if (t.role == DigitRole::Integer)
                wholeLayout.place(t.symbol, out);
            else if (t.role == DigitRole::Numerator && blankFraction)
                out += QLatin1Char(' ');
            else if (t.role == DigitRole::Numerator)
                numeratorLayout.place(t.symbol, out);
            else if (t.role == DigitRole::Denominator)
                denominatorLayout.place(t.symbol, out);
            break;
        default:
            break;
        }
    }
}

void appendPadded(QString& out, long long value, int width)
{
    char buffer[24];
    int start = sizeof buffer;
    do {
        buffer[--start] = char('0' + value % 10);
        value /= 10;
    } while (value > 0 && start > 0);
    while (int(sizeof buffer) - start < width && start > 0)
        buffer[--start] = '0';
    out += QLatin1String(buffer + start, int(sizeof buffer) - start);
}

// The time of a date-time value, counted in ticks of the finest unit the section shows
// (a second, or 1/10, 1/100, 1/1000 of one).
struct ClockTime {
    long long ticksPerSecond = 1;
    long long ticks = 0; // since the start of day 0: what the elapsed fields count
    long long days = 0;
    int subSecondDigits = 0;
    int hour = 0;
    int shownHour = 0; // 1 to 12 in a twelve-hour section
    int minute = 0;
    int second = 0;
    long long subSecond = 0; // ticks past the second
};

ClockTime clockTime(const Section& s, double value)
{
    ClockTime time;
    time.subSecondDigits = s.subSecondDigits;
    for (int i = 0; i < s.subSecondDigits; ++i)
        time.ticksPerSecond *= 10;
    const long long ticksPerDay = 86400 * time.ticksPerSecond;
    time.ticks = std::llround(value * double(ticksPerDay));
    time.days = time.ticks / ticksPerDay;
    const long long ofDay = time.ticks % ticksPerDay;
    time.hour = int(ofDay / (3600 * time.ticksPerSecond));
    time.minute = int(ofDay / (60 * time.ticksPerSecond) % 60);
    time.second = int(ofDay / time.ticksPerSecond % 60);
    time.subSecond = ofDay % time.ticksPerSecond;
    time.shownHour = s.twelveHour ? (time.hour % 12 == 0 ? 12 : time.hour % 12) : time.hour;
    return time;
}

// Appends a year, month or day field; false for any other token.
bool appendDateField(const Token& t, const CivilDateTime& date, QString& out)
{
    switch (t.kind) {
    case TokenKind::Year2:
        appendPadded(out, date.year % 100, 2);
        return true;
    case TokenKind::Year4:
        appendPadded(out, date.year, 4);
        return true;
    case TokenKind::Month:
        appendPadded(out, date.month, 1);
        return true;
    case TokenKind::Month2:
        appendPadded(out, date.month, 2);
        return true;
    case TokenKind::MonthAbbr:
        out += QLatin1String(kMonthNames[date.month - 1], 3);
        return true;
    case TokenKind::MonthFull:
        out += QLatin1String(kMonthNames[date.month - 1]);
        return true;
    case TokenKind::MonthLetter:
        out += QLatin1Char(kMonthNames[date.month - 1][0]);
        return true;
    case TokenKind::Day:
        appendPadded(out, date.day, 1);
        return true;
    case TokenKind::Day2:
        appendPadded(out, date.day, 2);
        return true;
    case TokenKind::DayAbbr:
        out += QLatin1String(kDayNames[date.weekday], 3);
        return true;
    case TokenKind::DayFull:
        out += QLatin1String(kDayNames[date.weekday]);
        return true;
    default:
        return false;
    }
}

// Appends an hour, minute, second, AM/PM or elapsed-time field; nothing for any other
// token.
void appendTimeField(const Token& t, const ClockTime& time, QString& out)
{
    switch (t.kind) {
    case TokenKind::Hour:
        appendPadded(out, time.shownHour, 1);
        break;
    case TokenKind::Hour2:
        appendPadded(out, time.shownHour, 2);
        break;
    case TokenKind::Minute:
        appendPadded(out, time.minute, 1);
        break;
    case TokenKind::Minute2:
        appendPadded(out, time.minute, 2);
        break;
    case TokenKind::Second:
        appendPadded(out, time.second, 1);
        break;
    case TokenKind::Second2:
        appendPadded(out, time.second, 2);
        break;
    case TokenKind::SubSecond: {
        long long digits = time.subSecond;
        for (int i = t.count; i < time.subSecondDigits; ++i)
            digits /= 10;
        out += QLatin1Char('.');
        appendPadded(out, digits, t.count);
        break;
    }
    case TokenKind::AmPm:
        out += time.hour < 12 ? QLatin1String("AM") : QLatin1String("PM");
        break;
    case TokenKind::AP:
        if (t.symbol == 'a')
            out += QLatin1Char(time.hour < 12 ? 'a' : 'p');
        else
            out += QLatin1Char(time.hour < 12 ? 'A' : 'P');
        break;
    case TokenKind::ElapsedHours:
        appendPadded(out, time.ticks / (3600 * time.ticksPerSecond), t.count);
        break;
    case TokenKind::ElapsedMinutes:
        appendPadded(out, time.ticks / (60 * time.ticksPerSecond), t.count);
        break;
    case TokenKind::ElapsedSeconds:
        appendPadded(out, time.ticks / time.ticksPerSecond, t.count);
        break;
    default:
        break;
    }
}

// Time fields come from the value rounded to the finest unit the section shows, so
// 0:59:59.7 shows as 1:00:00 and the date moves on at 23:59:59.5; coarser fields are
// then cut, not rounded.
bool renderDateTime(const Section& s, double value, bool date1904, QString& out)
{
    if (value < 0 || value >= (date1904 ? 2957004.0 : 2958466.0))
        return false;
    const ClockTime time = clockTime(s, value);
    const CivilDateTime date = serialToDateTime(double(time.days), date1904);
    if (date.year > 9999)
        return false;
    for (const Token& t : s.tokens) {
        if (t.kind == TokenKind::Literal)
            out += t.text;
        else if (!appendDateField(t, date, out))
            appendTimeField(t, time, out);
    }
    return true;
}

void renderGeneralSection(const Section& s, double value, QString& out)
{
    for (const Token& t : s.tokens) {
        if (t.kind == TokenKind::Literal)
            out += t.text;
        else if (t.kind == TokenKind::General)
            out += formatGeneral(value);
        else if (t.kind == TokenKind::Percent)
            out += QLatin1Char('%');
    }
}

} // namespace

bool renderNumber(const Section& s, double absValue, bool date1904, QString& out)
{
    if (!std::isfinite(absValue * power(100, s.percents)))
        return false;
    switch (s.kind) {
    case SectionKind::DateTime:
        return renderDateTime(s, absValue, date1904, out);
    case SectionKind::General:
        renderGeneralSection(s, absValue, out);
        return true;
    case SectionKind::Text:
        out += formatGeneral(absValue);
        return true;
    case SectionKind::Fraction:
        renderFraction(s, absValue, out);
        return true;
    case SectionKind::Scientific:
        renderScientific(s, absValue * power(100, s.percents), out);
        return true;
    case SectionKind::Decimal:
        renderDecimal(s, absValue * power(100, s.percents) / power(1000, s.scaleCommas), out);
        return true;
    }
    return false;
}

void renderText(const Section& s, const QString& text, QString& out)
{
    for (const Token& t : s.tokens) {
        if (t.kind == TokenKind::Literal)
            out += t.text;
        else if (t.kind == TokenKind::Text)
            out += text;
    }
}

} // namespace padwell::numberformat::detail
