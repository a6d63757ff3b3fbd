#pragma once

namespace padwell::numberformat::detail
{

// The decimal digits of a non-negative finite number as the application keeps them:
// at most 15 significant digits, so that 2.675 is 2.67500000000000 and rounds up to
// 2.68 where the binary value (2.67499999...) would round down.
// The value is 0.d1d2d3... times 10 to the power `pointPosition`.
struct DecimalDigits {
    char digits[20] = {}; // '0'..'9', no trailing zeros; count 0 means zero
    int count = 0;
    int pointPosition = 0;

    static DecimalDigits of(double absValue);

    // Rounds half away from zero, keeping the first `keep` digits (which may be
    // negative or zero: the value then rounds to zero or to one unit of the next
    // power of ten). A carry can raise pointPosition by one.
    void roundToDigits(int keep);
    // Rounds to `decimals` digits after the decimal point.
    void roundToDecimals(int decimals) { roundToDigits(pointPosition + decimals); }

    // The digit at `index` counted from the first significant digit, zero outside.
    char at(int index) const { return index >= 0 && index < count ? digits[index] : '0'; }
    bool isZero() const { return count == 0; }
};

} // namespace padwell::numberformat::detail
