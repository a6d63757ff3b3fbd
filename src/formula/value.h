#pragma once

#include "ground/limits.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace padwell::formula
{

// The spreadsheet's error values: #NULL! #DIV/0! #VALUE! #REF! #NAME? #NUM! #N/A
enum class ErrorCode { Null, Div0, Value, Ref, Name, Num, NA };

// One value a formula reads or produces.
struct Value {
    enum class Kind { Empty, Number, Text, Boolean, Error };
    Kind kind = Kind::Empty;
    double number = 0; // Number; Boolean as 0/1
    QString text;      // Text
    ErrorCode error = ErrorCode::NA;

    // #NUM! for a number that is not finite.
    static Value fromNumber(double number);
    static Value fromText(QString text);
    static Value fromBoolean(bool value);
    static Value fromError(ErrorCode error);

    bool isEmpty() const { return kind == Kind::Empty; }
    bool isNumber() const { return kind == Kind::Number; }
    bool isText() const { return kind == Kind::Text; }
    bool isBoolean() const { return kind == Kind::Boolean; }
    bool isError() const { return kind == Kind::Error; }

    bool operator==(const Value&) const;
};

QString errorText(ErrorCode error);                       // "#N/A"
std::optional<ErrorCode> errorFromText(QStringView text); // "#N/A" -> NA

// A number as the spreadsheet turns it into text in & and text functions: up to 15
// significant digits, plain or E notation like the General format without column
// width (1E+16, 0.333333333333333, -0 -> 0).
QString numberToText(double number);

} // namespace padwell::formula
