#pragma once

#include "formula/operand.h"

#include <span>

namespace padwell::formula
{

class Call;
class Evaluator;

// One function of the library. A scalar function takes plain values (references already
// reduced to the value they stand for, errors already propagated unless it asks for them)
// and is applied element by element over arrays in array formulas; a general function
// reads its arguments itself through the Call, lazily and as references where it wants.
struct FunctionSpec {
    using Scalar = Value (*)(std::span<const Value> args, const Evaluator& evaluator);
    using General = Operand (*)(Call& call);

    const char* name = "";
    int minArguments = 0;
    int maxArguments = 0; // kAnyCount: up to the file format's 255
    Scalar scalar = nullptr;
    General general = nullptr;
    bool isVolatile = false;
    bool receivesErrors = false; // scalar functions that look at errors (ISERROR)

    static constexpr int kAnyCount = 255;
};

} // namespace padwell::formula
