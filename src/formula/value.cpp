#include "formula/value.h"

#include "numberformat/numberformat.h"

#include <array>
#include <cmath>

namespace padwell::formula
{

Value Value::fromNumber(double number)
{
    // Every number a formula makes passes here: one that is not finite (an overflowing
    // mean, TIME of a huge argument) is the application's #NUM!, never an "inf" or
    // "nan" written into a file that readers then refuse.
    if (!std::isfinite(number))
        return fromError(ErrorCode::Num);
    Value v;
    v.kind = Kind::Number;
    v.number = number;
    return v;
}

Value Value::fromText(QString text)
{
    Value v;
    v.kind = Kind::Text;
    v.text = std::move(text);
    return v;
}

Value Value::fromBoolean(bool value)
{
    Value v;
    v.kind = Kind::Boolean;
    v.number = value ? 1 : 0;
    return v;
}

Value Value::fromError(ErrorCode error)
{
    Value v;
    v.kind = Kind::Error;
    v.error = error;
    return v;
}

bool Value::operator==(const Value& other) const
{
    if (kind != other.kind)
        return false;
    switch (kind) {
    case Kind::Empty:
        return true;
    case Kind::Number:
    case Kind::Boolean:
        return number == other.number;
    case Kind::Text:
        return text == other.text;
    case Kind::Error:
        return error == other.error;
    }
    return false;
}

namespace
{

constexpr std::array<const char*, 7> kErrorTexts = {"#NULL!", "#DIV/0!", "#VALUE!", "#REF!",
                                                    "#NAME?", "#NUM!",   "#N/A"};

} // namespace

QString errorText(ErrorCode error)
{
    return QLatin1String(kErrorTexts[static_cast<size_t>(error)]);
}

std::optional<ErrorCode> errorFromText(QStringView text)
{
    for (size_t i = 0; i < kErrorTexts.size(); ++i) {
        if (text.compare(QLatin1String(kErrorTexts[i]), Qt::CaseInsensitive) == 0)
            return static_cast<ErrorCode>(i);
    }
    return std::nullopt;
}

QString numberToText(double number)
{
    // The plain conversion already rounds to 15 significant digits; -0 has no sign there.
    return numberformat::plainNumberText(number == 0 ? 0.0 : number);
}

} // namespace padwell::formula
