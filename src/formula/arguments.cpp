#include "formula/arguments.h"

#include <cmath>

namespace padwell::formula::Arguments
{

Value result(double number)
{
    if (!std::isfinite(number))
        return Value::fromError(ErrorCode::Num);
    return Value::fromNumber(number == 0 ? 0.0 : number);
}

} // namespace padwell::formula::Arguments
