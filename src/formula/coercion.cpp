#include "formula/coercion.h"

#include "numberformat/typedinput.h"

#include <charconv>
#include <cmath>

namespace padwell::formula::Coercion
{

std::optional<double> numberFromText(const QString& text, bool date1904)
{
    if (text.isEmpty())
        return std::nullopt;
    const numberformat::TypedInput input = numberformat::parseTypedInput(text, date1904);
    if (input.kind != numberformat::TypedInput::Kind::Number || input.quotePrefix)
        return std::nullopt;
    return input.number;
}

Value toNumber(const Value& value, bool date1904)
{
    switch (value.kind) {
    case Value::Kind::Number:
        return value;
    case Value::Kind::Empty:
        return Value::fromNumber(0);
    case Value::Kind::Boolean:
        return Value::fromNumber(value.number);
    case Value::Kind::Text:
        if (const auto number = numberFromText(value.text, date1904))
            return Value::fromNumber(*number);
        return Value::fromError(ErrorCode::Value);
    case Value::Kind::Error:
        return value;
    }
    return value;
}

Value toText(const Value& value)
{
    switch (value.kind) {
    case Value::Kind::Text:
    case Value::Kind::Error:
        return value;
    case Value::Kind::Number:
        return Value::fromText(numberToText(value.number));
    case Value::Kind::Boolean:
        return Value::fromText(value.number != 0 ? QStringLiteral("TRUE")
                                                 : QStringLiteral("FALSE"));
    case Value::Kind::Empty:
        return Value::fromText(QString());
    }
    return value;
}

Value toBoolean(const Value& value)
{
    switch (value.kind) {
    case Value::Kind::Boolean:
        return value;
    case Value::Kind::Number:
        return Value::fromBoolean(value.number != 0);
    case Value::Kind::Empty:
        return Value::fromBoolean(false);
    case Value::Kind::Text:
        if (value.text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
            return Value::fromBoolean(true);
        if (value.text.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
            return Value::fromBoolean(false);
        return Value::fromError(ErrorCode::Value);
    case Value::Kind::Error:
        return value;
    }
    return value;
}

namespace
{

int rank(Value::Kind kind)
{
    switch (kind) {
    case Value::Kind::Text:
        return 1;
    case Value::Kind::Boolean:
        return 2;
    default:
        return 0;
    }
}

} // namespace

double toFifteenDigits(double x)
{
    if (x == 0 || !std::isfinite(x))
        return x;
    char buffer[32];
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::scientific, 14);
    double y = x;
    std::from_chars(buffer, written.ptr, y);
    return y;
}

bool approximatelyEqual(double a, double b)
{
    if (a == b)
        return true;
    if (a == 0 || b == 0 || std::signbit(a) != std::signbit(b))
        return false;
    // Within the last bits of 15 significant digits, as 0.1+0.2 and 0.3 are.
    const double difference = std::fabs(a - b);
    return difference < std::fabs(a) * 0x1p-48 && difference < std::fabs(b) * 0x1p-48;
}

double add(double a, double b)
{
    const double sum = a + b;
    if (std::signbit(a) != std::signbit(b) && approximatelyEqual(a, -b))
        return 0;
    return sum;
}

int compare(const Value& a, const Value& b)
{
    Value left = a;
    Value right = b;
    if (left.isEmpty() && right.isEmpty())
        return 0;
    auto emptyLike = [](const Value& other) {
        switch (other.kind) {
        case Value::Kind::Text:
            return Value::fromText(QString());
        case Value::Kind::Boolean:
            return Value::fromBoolean(false);
        default:
            return Value::fromNumber(0);
        }
    };
    if (left.isEmpty())
        left = emptyLike(right);
    if (right.isEmpty())
        right = emptyLike(left);
    const int leftRank = rank(left.kind);
    const int rightRank = rank(right.kind);
    if (leftRank != rightRank)
        return leftRank < rightRank ? -1 : 1;
    if (left.isText()) {
        const int c = left.text.compare(right.text, Qt::CaseInsensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (approximatelyEqual(left.number, right.number))
        return 0;
    return left.number < right.number ? -1 : 1;
}

} // namespace padwell::formula::Coercion
