#pragma once

#include "formula/evaluator.h"

#include <functional>

namespace padwell::formula
{

// The arguments of one function call, evaluated only when the function asks for them.
class Call
{
public:
    Call(Evaluator& evaluator, const Program::Node& node, bool arrayMode)
        : m_evaluator(evaluator), m_node(node), m_arrayMode(arrayMode)
    {
    }

    int count() const { return m_node.count; }
    bool isMissing(int i) const;
    // As references where the argument is one, arrays evaluated element by element.
    Operand operand(int i);
    // The argument as the call's own context wants it: in array mode as operand() does,
    // otherwise references kept as they are for the caller to reduce.
    Operand result(int i);
    // The single value the argument stands for.
    Value value(int i);
    // The single value as a number, text or Boolean; an error when it is one or cannot be one.
    Value number(int i);
    Value text(int i);
    Value boolean(int i);

    // Visits every value of the argument the way SUM reads its arguments: the stored cells
    // of a reference (empty ones skipped), the elements of an array, or the single value
    // given directly (`direct` true). Returns false when visit asked to stop.
    bool forEachValue(int i, const std::function<bool(const Value& value, bool direct)>& visit);
    // The same, but every cell of a reference's (bounded) area is visited, the empty
    // ones as Empty: for what counts the places between values, as TEXTJOIN does.
    bool forEachValueWithEmpty(int i,
                               const std::function<bool(const Value& value, bool direct)>& visit);
    // Visits the numbers of arguments first to last as SUM and the statistical functions
    // read them: the numbers of references and arrays (their other values skipped), and
    // values given directly converted. The first error stops the visit and is returned
    // (a text given directly that reads as no number is #VALUE!); Empty otherwise.
    Value forEachNumber(int first, int last, const std::function<void(double number)>& visit);

    Evaluator& evaluator() { return m_evaluator; }
    bool arrayMode() const { return m_arrayMode; }

private:
    bool visitValues(int i, bool withEmpty,
                     const std::function<bool(const Value& value, bool direct)>& visit);

    int node(int i) const { return m_evaluator.program().child(m_node, i); }

    Evaluator& m_evaluator;
    const Program::Node& m_node;
    bool m_arrayMode;
};

} // namespace padwell::formula
