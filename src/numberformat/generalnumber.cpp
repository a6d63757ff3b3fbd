// General and the plain number-to-text conversion, and the decimal digits under both.

#include "numberformat/decimaldigits.h"
#include "numberformat/numberformat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace padwell::numberformat
{
namespace detail
{

DecimalDigits DecimalDigits::of(double absValue)
{
    DecimalDigits d;
    if (!(absValue > 0) || !std::isfinite(absValue))
        return d;
    // A cell's number is asked for its digits several times in a row (its display in
    // its own format, in General once it is text-formatted, its plain value).
    thread_local double lastValue = 0;
    thread_local DecimalDigits lastDigits;
    if (absValue == lastValue)
        return lastDigits;
    // The shortest form that reads back as the same number ("1.2345e+03") is quick to
    // make. When it has at most 15 significant digits it is also the 15-digit rounding
    // (any 15-digit decimal survives a trip through a double); otherwise scientific
    // with 14 decimals gives exactly 15 significant digits, correctly rounded.
    char buffer[40];
    auto result =
        std::to_chars(buffer, buffer + sizeof buffer - 1, absValue, std::chars_format::scientific);
    const char* exponentMark = std::find(buffer, result.ptr, 'e');
    const long significant = exponentMark - buffer - (exponentMark - buffer > 1 ? 1 : 0);
    if (significant > 15)
        result = std::to_chars(buffer, buffer + sizeof buffer - 1, absValue,
                               std::chars_format::scientific, 14);
    *result.ptr = '\0';
    const char* p = buffer;
    while (*p && *p != 'e') {
        if (*p >= '0' && *p <= '9')
            d.digits[d.count++] = *p;
        ++p;
    }
    int exponent = 0;
    if (*p == 'e') {
        const bool negative = p[1] == '-';
        for (const char* e = p + 1 + (p[1] == '-' || p[1] == '+'); *e >= '0' && *e <= '9'; ++e)
            exponent = exponent * 10 + (*e - '0');
        if (negative)
            exponent = -exponent;
    }
    d.pointPosition = exponent + 1;
    while (d.count > 0 && d.digits[d.count - 1] == '0')
        --d.count;
    lastValue = absValue;
    lastDigits = d;
    return d;
}

void DecimalDigits::roundToDigits(int keep)
{
    if (keep >= count)
        return;
    if (keep < 0) {
        count = 0;
        return;
    }
    const bool up = digits[keep] >= '5';
    count = keep;
    if (up) {
        int i = keep - 1;
        while (i >= 0 && digits[i] == '9')
            --i;
        if (i < 0) {
            digits[0] = '1';
            count = 1;
            ++pointPosition;
        } else {
            ++digits[i];
            count = i + 1;
        }
    }
    while (count > 0 && digits[count - 1] == '0')
        --count;
}

} // namespace detail

namespace
{

using detail::DecimalDigits;

// A whole number below `limit` in its digits, without the decimal digit analysis.
std::optional<QString> wholeNumberText(double value, double limit)
{
    if (value != std::trunc(value) || !(std::fabs(value) < limit))
        return std::nullopt;
    char buffer[24];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(value));
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

void appendFixed(QString& out, const DecimalDigits& d)
{
    if (d.pointPosition <= 0) {
        out += QLatin1Char('0');
    } else {
        for (int i = 0; i < d.pointPosition; ++i)
            out += QLatin1Char(d.at(i));
    }
    if (d.count > d.pointPosition) {
        out += QLatin1Char('.');
        for (int i = d.pointPosition; i < d.count; ++i)
            out += QLatin1Char(d.at(i));
    }
}

void appendScientific(QString& out, const DecimalDigits& d)
{
    out += QLatin1Char(d.at(0));
    if (d.count > 1) {
        out += QLatin1Char('.');
        for (int i = 1; i < d.count; ++i)
            out += QLatin1Char(d.at(i));
    }
    const int exponent = d.pointPosition - 1;
    out += exponent < 0 ? QLatin1String("E-") : QLatin1String("E+");
    const int magnitude = std::abs(exponent);
    if (magnitude < 10)
        out += QLatin1Char('0');
    out += QString::number(magnitude);
}

} // namespace

// General in a column of the standard width shows at most 11 characters, not counting
// a minus sign:
// - numbers of 1 and more show as many decimals as fit beside the integer digits
//   (at most 10 significant digits); from 12 integer digits on (1E+11 rounded up)
//   they switch to scientific form;
// - numbers below 1 show up to 9 decimals ("0.333333333") unless the scientific form
//   (6 significant digits, "1.23457E-05") keeps more of the number's significant
//   digits than the decimal form does; so 0.0001234567 stays "0.000123457" while
//   0.00001234567 becomes "1.23457E-05", and 1E-09 is "0.000000001" but 1E-10 "1E-10";
// - trailing zeros and a trailing decimal point are dropped.
QString formatGeneral(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("#NUM!");
    // Whole numbers of up to 11 digits, most of what sheets hold, need no digit analysis.
    if (const auto whole = wholeNumberText(value, 1e11))
        return *whole;
    QString out;
    out.reserve(12);
    if (value < 0)
        out += QLatin1Char('-');
    const DecimalDigits exact = DecimalDigits::of(std::fabs(value));
    if (exact.isZero())
        return QStringLiteral("0");

    DecimalDigits fixed = exact;
    bool useFixed;
    if (exact.pointPosition >= 1) {
        fixed.roundToDecimals(std::max(0, 10 - exact.pointPosition));
        useFixed = fixed.pointPosition <= 11;
    } else {
        const int fixedDigits = std::min(exact.count, 9 + exact.pointPosition);
        const int exponentMagnitude = std::abs(exact.pointPosition - 1);
        const int scientificDigits = std::min(exact.count, exponentMagnitude >= 100 ? 5 : 6);
        useFixed = fixedDigits > 0 && fixedDigits >= scientificDigits;
        fixed.roundToDecimals(9);
    }
    if (useFixed && !fixed.isZero()) {
        appendFixed(out, fixed);
        return out;
    }
    DecimalDigits scientific = exact;
    scientific.roundToDigits(std::abs(exact.pointPosition - 1) >= 100 ? 5 : 6);
    appendScientific(out, scientific);
    return out;
}

// 15 significant digits, trailing zeros dropped; scientific form from 1E+15 up and
// below 1E-05 (0.00001 stays "0.00001", 0.000001 becomes "1E-06").
QString plainNumberText(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("#NUM!");
    // Whole numbers of up to 15 digits are their own plain form.
    if (const auto whole = wholeNumberText(value, 1e15))
        return *whole;
    const DecimalDigits d = DecimalDigits::of(std::fabs(value));
    if (d.isZero())
        return QStringLiteral("0");
    QString out;
    out.reserve(24);
    if (value < 0)
        out += QLatin1Char('-');
    const int exponent = d.pointPosition - 1;
    if (exponent >= -5 && exponent < 15)
        appendFixed(out, d);
    else
        appendScientific(out, d);
    return out;
}

} // namespace padwell::numberformat
