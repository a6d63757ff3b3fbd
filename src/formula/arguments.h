#pragma once

#include "formula/coercion.h"
#include "formula/evaluator.h"

#include <span>

namespace padwell::formula
{

// Helpers for scalar functions reading their arguments.
namespace Arguments
{

// Reads every argument as a number into `out` (as many as `args` holds); the first value
// that is not one (an error, a text that reads as no number) is returned, Empty when
// all were numbers.
inline Value numbers(std::span<const Value> args, double* out, const Evaluator& evaluator)
{
    for (size_t i = 0; i < args.size(); ++i) {
        const Value n = Coercion::toNumber(args[i], evaluator.date1904());
        if (n.isError())
            return n;
        out[i] = n.number;
    }
    return Value();
}

// The text of an argument; numbers in their 15-digit form.
inline QString text(std::span<const Value> args, size_t i)
{
    return Coercion::toText(args[i]).text;
}

// A number result; infinities and NaN are #NUM!.
Value result(double number);

} // namespace Arguments

} // namespace padwell::formula
