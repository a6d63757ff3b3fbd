#pragma once

#include "formula/cellsource.h"
#include "formula/names.h"
#include "formula/reference.h"
#include "formula/value.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <memory>

namespace padwell::formula
{

struct Program;

// One cell's formula, parsed once and evaluated as often as its inputs change. Copies
// share the parsed tree.
class Formula
{
public:
    Formula();

    // Parses the formula text as stored in the file (no leading "="), for the cell at
    // (sheet, row, column). Never throws: anything the engine cannot calculate (external or
    // 3-D references, structured references, unknown functions, syntax it does not know)
    // gives a formula with isCalculable() false and a short reason.
    static Formula parse(QStringView text, int sheet, int row, int column,
                         const NameResolver& names);

    bool isCalculable() const;
    QString notCalculableReason() const; // e.g. "function CELL", "external reference"
    // Volatile functions (NOW, TODAY, RAND, RANDBETWEEN, OFFSET, INDIRECT of a text that is
    // not constant): the workbook keeps their cached result and treats them as not calculable.
    bool isVolatile() const;
    // Every cell and range the formula reads, for the dependency map (defined names
    // resolved; INDIRECT with a constant text resolved too).
    const QList<Reference>& references() const;

    // Evaluates to one value (an array result yields its top-left value). A formula that is
    // not calculable gives #NAME?. An empty result is the number 0, as the cell shows it.
    Value evaluate(CellSource& source) const;
    // Array formulas over several cells: the result for the cell at (rowOffset,
    // columnOffset) of the formula's range; #N/A beyond the result's size.
    Value evaluateArrayElement(CellSource& source, int rowOffset, int columnOffset) const;

private:
    struct Data;
    std::shared_ptr<const Data> m_data;
};

} // namespace padwell::formula
