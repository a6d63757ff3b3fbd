// ISNA, ISERROR, ISERR, ISBLANK, ISNUMBER, ISTEXT, ISNONTEXT, ISLOGICAL, ISEVEN, ISODD,
// NA, N, TYPE, ERROR.TYPE.

#include "formula/arguments.h"
#include "formula/call.h"
#include "formula/functiontable.h"

#include <cmath>

namespace padwell::formula
{
namespace
{

template <bool (*test)(const Value&)>
Value isFunction(std::span<const Value> args, const Evaluator&)
{
    return Value::fromBoolean(test(args[0]));
}

bool isNotAvailable(const Value& v)
{
    return v.isError() && v.error == ErrorCode::NA;
}
bool isAnyError(const Value& v)
{
    return v.isError();
}
bool isErrorButNotAvailable(const Value& v)
{
    return v.isError() && v.error != ErrorCode::NA;
}
bool isBlank(const Value& v)
{
    return v.isEmpty();
}
bool isNumber(const Value& v)
{
    return v.isNumber();
}
bool isText(const Value& v)
{
    return v.isText();
}
bool isNonText(const Value& v)
{
    return !v.isText();
}
bool isLogical(const Value& v)
{
    return v.isBoolean();
}

template <bool even> Value parityFunction(std::span<const Value> args, const Evaluator& e)
{
    double x = 0;
    if (const Value error = Arguments::numbers(args, &x, e); error.isError())
        return error;
    const bool isEven = std::fmod(std::trunc(std::fabs(x)), 2) == 0;
    return Value::fromBoolean(isEven == even);
}

Value naFunction(std::span<const Value>, const Evaluator&)
{
    return Value::fromError(ErrorCode::NA);
}

Value nFunction(std::span<const Value> args, const Evaluator&)
{
    const Value& v = args[0];
    if (v.isNumber() || v.isBoolean())
        return Value::fromNumber(v.number);
    return Value::fromNumber(0);
}

Operand typeFunction(Call& call)
{
    const Operand o = call.operand(0);
    if (o.isArray() || (o.isReference() && !o.isSingleCell()))
        return Value::fromNumber(64);
    const Value v = call.evaluator().valueOf(o);
    switch (v.kind) {
    case Value::Kind::Text:
        return Value::fromNumber(2);
    case Value::Kind::Boolean:
        return Value::fromNumber(4);
    case Value::Kind::Error:
        return Value::fromNumber(16);
    default:
        return Value::fromNumber(1);
    }
}

Value errorTypeFunction(std::span<const Value> args, const Evaluator&)
{
    if (!args[0].isError())
        return Value::fromError(ErrorCode::NA);
    return Value::fromNumber(double(int(args[0].error) + 1));
}

} // namespace

void addInformationFunctions(std::vector<FunctionSpec>& table)
{
    auto is = [&](const char* name, FunctionSpec::Scalar f) {
        FunctionSpec spec{name, 1, 1, f};
        spec.receivesErrors = true;
        table.push_back(spec);
    };
    is("ISNA", isFunction<isNotAvailable>);
    is("ISERROR", isFunction<isAnyError>);
    is("ISERR", isFunction<isErrorButNotAvailable>);
    is("ISBLANK", isFunction<isBlank>);
    is("ISNUMBER", isFunction<isNumber>);
    is("ISTEXT", isFunction<isText>);
    is("ISNONTEXT", isFunction<isNonText>);
    is("ISLOGICAL", isFunction<isLogical>);
    is("ERROR.TYPE", errorTypeFunction);
    table.push_back({"ISEVEN", 1, 1, parityFunction<true>});
    table.push_back({"ISODD", 1, 1, parityFunction<false>});
    table.push_back({"NA", 0, 0, naFunction});
    table.push_back({"N", 1, 1, nFunction});
    table.push_back({"TYPE", 1, 1, nullptr, typeFunction});
}

} // namespace padwell::formula
