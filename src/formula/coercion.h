#pragma once

#include "formula/value.h"

#include <optional>

namespace padwell::formula
{

// How the spreadsheet turns one kind of value into another when an operator or a
// function needs it.
namespace Coercion
{

// A text that reads as a number the way typed input does ("12", " 1,234.5 ", "50%",
// "1/2/2020"); nothing otherwise.
std::optional<double> numberFromText(const QString& text, bool date1904 = false);

// Number for arithmetic: Empty is 0, TRUE 1, a text that reads as a number that
// number; other text is #VALUE!. Errors stay.
Value toNumber(const Value& value, bool date1904 = false);
// Text for "&" and text functions: a number in its 15-digit form, TRUE/FALSE, Empty "".
Value toText(const Value& value);
// Boolean for logical functions: a number is TRUE unless 0, the texts TRUE and FALSE in any
// case; other text is #VALUE!.
Value toBoolean(const Value& value);

// Orders two values that are not errors as the comparison operators do: numbers before
// texts before Booleans, texts without regard to case, Empty as 0, "" or FALSE by what it
// meets. Numbers equal to 15 significant digits compare equal. -1, 0 or 1.
int compare(const Value& a, const Value& b);

// The number as its 15 significant digits say (2.675 rather than the binary fraction just
// below it); 0, infinities and NaN as they are.
double toFifteenDigits(double x);

// a + b with the spreadsheet's tolerance: a sum that cancels to within rounding is 0.
double add(double a, double b);
bool approximatelyEqual(double a, double b);

} // namespace Coercion

} // namespace padwell::formula
