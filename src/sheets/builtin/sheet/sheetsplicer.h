#pragma once

#include "sheets/builtin/sheet/celldata.h"

#include <QByteArrayView>

#include <functional>

namespace padwell::builtin
{

class SheetPart;

// What a save does with a formula cell's cached result.
struct FormulaResult {
    enum class Action { Keep, Clear, Write };
    Action action = Action::Keep;
    CellData value; // Write: the fresh result (its kind and number or text)
};

// Writes a sheet part as it is to be saved: the original bytes with each changed
// <c> regenerated, new cells put into their row (or a new row) in order, formulas'
// cached results written afresh or cleared as `results` says, and an overwritten
// shared-formula master's formula handed to the first remaining cell of its group.
class SheetSplicer
{
public:
    // Asked for every stored formula cell and every cell of an array formula or
    // data table that was not overwritten.
    using Results = std::function<FormulaResult(int row, int column)>;
    using Sink = std::function<void(QByteArrayView)>;

    explicit SheetSplicer(const SheetPart& part) : m_part(part) {}

    // Hands the part to `sink` in pieces, in order; the whole never exists at once.
    // Without `results`, every cached result is kept.
    void write(const Results& results, const Sink& sink) const;

private:
    const SheetPart& m_part;
};

} // namespace padwell::builtin
