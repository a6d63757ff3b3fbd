#pragma once

#include "formula/reference.h"
#include "formula/value.h"
#include "formula/valuearray.h"

#include <QList>

#include <memory>

namespace padwell::formula
{

// What an expression yields before the context decides how it is used: a value, one or
// more areas of cells (a union is several), or an array of values.
struct Operand {
    enum class Kind : quint8 { Value, Reference, Array };
    Kind kind = Kind::Value;
    Value value;
    QList<Reference> references;
    std::shared_ptr<const ValueArray> array;

    Operand() = default;
    Operand(Value v) : value(std::move(v)) {}

    static Operand fromReference(const Reference& reference)
    {
        Operand o;
        o.kind = Kind::Reference;
        o.references.append(reference);
        return o;
    }
    static Operand fromReferences(QList<Reference> references)
    {
        Operand o;
        o.kind = Kind::Reference;
        o.references = std::move(references);
        return o;
    }
    static Operand fromArray(ValueArray array)
    {
        Operand o;
        o.kind = Kind::Array;
        o.array = std::make_shared<const ValueArray>(std::move(array));
        return o;
    }

    bool isValue() const { return kind == Kind::Value; }
    bool isReference() const { return kind == Kind::Reference; }
    bool isArray() const { return kind == Kind::Array; }
    bool isError() const { return kind == Kind::Value && value.isError(); }
    // More than one value: an array of several elements, several cells.
    bool isMultiple() const
    {
        if (kind == Kind::Array)
            return array->values.size() != 1;
        return kind == Kind::Reference && !isSingleCell();
    }
    // A single area of exactly one cell.
    bool isSingleCell() const
    {
        return kind == Kind::Reference && references.size() == 1 &&
               references.front().area.cellCount() == 1;
    }
};

} // namespace padwell::formula
