#pragma once

// Reading the answer to the count prompt. The two counts read it differently: the
// remove count takes the whole answer as a number, the add count only the number it
// starts with.

#include <QString>

#include <optional>

namespace padwell
{

// The whole answer as a number: optional blanks around it, an optional sign, digits
// with optional "," thousands separators in groups of three, an optional "." and
// fraction, an optional exponent. Nothing when the answer does not read so, or when
// the number is too large for a double.
std::optional<double> NumericAnswer(const QString& answer);
bool IsNumericAnswer(const QString& answer);

// The number the answer starts with, after dropping every blank, tab and line feed:
// an optional sign, digits, an optional "." and fraction digits. Reading stops at the
// first other character (a comma included); no number reads as 0.
double LeadingNumber(const QString& answer);

// Nearest whole number, halves to the even neighbour: 2.5 gives 2, 3.5 gives 4.
double RoundHalfEven(double value);
// RoundHalfEven as a 32-bit integer; fails with Overflow when it does not fit.
qint32 RoundToInt32(double value);

} // namespace padwell
