#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace padwell::numberformat::detail
{

enum class TokenKind : std::uint8_t {
    Literal,
    Fill,  // "*x": repeats x to the column width; renders as nothing
    Digit, // 0 # ?
    DecimalPoint,
    Comma, // resolved by analysis into a thousands separator, scaling, or a literal
    Percent,
    Exponent, // E+ E- e+ e- (count 1: lower case)
    FractionBar,
    Denominator, // a fixed denominator: "?/8"
    Text,        // @
    General,
    Year2,
    Year4,
    Month,
    Month2,
    MonthAbbr,
    MonthFull,
    MonthLetter,
    Day,
    Day2,
    DayAbbr,
    DayFull,
    Hour,
    Hour2,
    Minute,
    Minute2,
    Second,
    Second2,
    SubSecond, // .0 .00 .000 after seconds
    AmPm,
    AP,
    ElapsedHours,
    ElapsedMinutes,
    ElapsedSeconds,
};

// Where a digit placeholder stands in a number.
enum class DigitRole : std::uint8_t { Integer, Decimal, Exponent, Numerator, Denominator };

struct Token {
    TokenKind kind = TokenKind::Literal;
    char16_t symbol = 0; // Digit: '0' '#' '?'; Exponent: '+' or '-'; AP: 'A' or 'a'
    DigitRole role = DigitRole::Integer;
    int count = 0; // SubSecond digits, elapsed field width, fixed denominator
    QString text;  // Literal
};

struct Condition {
    enum class Op : std::uint8_t { None, Less, LessEqual, Greater, GreaterEqual, Equal, NotEqual };
    Op op = Op::None;
    double bound = 0;

    bool present() const { return op != Op::None; }
    bool matches(double value) const;
    // Every value it accepts is negative: the section then writes its own minus sign.
    bool acceptsOnlyNegatives() const;
};

enum class SectionKind : std::uint8_t { Decimal, Scientific, Fraction, General, DateTime, Text };

struct Section {
    SectionKind kind = SectionKind::Decimal;
    std::vector<Token> tokens;
    Condition condition;
    bool hasText = false; // holds @
    bool thousands = false;
    int scaleCommas = 0; // each trailing comma divides by 1000
    int percents = 0;    // each % multiplies by 100
    int integerDigits = 0;
    int decimalDigits = 0;
    int exponentDigits = 0;
    bool engineering = false; // "##0.0E+0", "00.0E+0": exponents in multiples of integerDigits
    bool fractionHasInteger = false;
    int numeratorDigits = 0;
    int denominatorDigits = 0;
    int fixedDenominator = 0;
    int subSecondDigits = 0;
    bool twelveHour = false;
    bool elapsed = false;
};

// Splits a format code into at most four sections; false when the code is malformed
// (an unclosed quote or bracket, more than four sections).
bool parseSections(const QString& code, std::vector<Section>& sections);

// Appends the rendering of a non-negative number through a section (the caller has
// settled the sign). False when the value has no rendering there (a date out of range).
bool renderNumber(const Section& section, double absValue, bool date1904, QString& out);
void renderText(const Section& section, const QString& text, QString& out);

} // namespace padwell::numberformat::detail
