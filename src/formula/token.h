#pragma once

#include "formula/program.h"
#include "formula/value.h"

#include "ground/cellarea.h"

#include <QString>

namespace padwell::formula
{

// One piece of a formula's text as the tokenizer cuts it.
struct Token {
    enum class Type : quint8 {
        End,
        Number,
        Text,
        Boolean,
        Error,    // an error literal, also a sheet-qualified one: Sheet1!#REF!
        Area,     // A1, $A$1:B2, A:A, 1:3, each maybe sheet-qualified
        Name,     // a defined name, maybe sheet-qualified
        Function, // a name directly followed by "("
        Operator, // + - * / ^ & % = <> < <= > >=
        Colon,    // the range operator between two reference expressions
        Comma,
        Semicolon, // row separator in array constants
        OpenParen,
        CloseParen,
        OpenBrace,
        CloseBrace,
        Intersect, // the space between two references
        Invalid,   // what the engine does not calculate; `text` says why
    };

    Type type = Type::End;
    double number = 0; // Number; Boolean 0/1
    ErrorCode error = ErrorCode::NA;
    Program::Operator op = Program::Operator::None; // Operator; "+" and "-" as Add and Subtract
    QString text;  // Text content, Name or Function name, Invalid reason
    QString sheet; // the sheet a reference or name is qualified with
    bool hasSheet = false;
    padwell::CellArea area; // Area
};

} // namespace padwell::formula
