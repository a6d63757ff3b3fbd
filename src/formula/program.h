#pragma once

#include "formula/reference.h"
#include "formula/value.h"
#include "formula/valuearray.h"

#include <QList>

#include <vector>

namespace padwell::formula
{

struct FunctionSpec;

// A parsed formula as a compact tree: nodes in one vector, each naming its children by
// index, so evaluating walks plain arrays and parsing allocates a handful of vectors.
struct Program {
    enum class NodeType : quint8 {
        Number,       // number
        Constant,     // constants[index]: text, Boolean or error literal
        Missing,      // an omitted function argument: F(1,,2)
        Area,         // references[index .. index + count): one area, or a name's several
        Array,        // arrays[index]
        Unary,        // op, child
        Binary,       // op, two children
        Call,         // functions[index], count children
        Range,        // A1:INDEX(...): the smallest area holding both references
        Intersection, // A1:C3 B2:D4
        Union,        // (A1,B2)
    };
    enum class Operator : quint8 {
        None,
        Negate,
        Plus,
        Percent,
        Add,
        Subtract,
        Multiply,
        Divide,
        Power,
        Concatenate,
        Equal,
        NotEqual,
        Less,
        LessEqual,
        Greater,
        GreaterEqual,
    };

    struct Node {
        NodeType type = NodeType::Number;
        Operator op = Operator::None;
        quint16 count = 0; // children, or references of an Area
        int first = 0;     // first child in `children`
        int index = 0;     // into constants, references, arrays or the function table
        double number = 0;
    };

    std::vector<Node> nodes;
    std::vector<int> children;
    std::vector<Value> constants;
    QList<Reference> references; // also every cell and range the formula reads
    std::vector<ValueArray> arrays;
    int root = -1;

    const Node& node(int index) const { return nodes[size_t(index)]; }
    int child(const Node& parent, int i) const { return children[size_t(parent.first + i)]; }
};

} // namespace padwell::formula
