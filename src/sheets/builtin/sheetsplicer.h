#pragma once

#include "sheetpart.h"

#include <QByteArrayView>

#include <functional>
#include <utility>

namespace padwell::builtin {

// Writes a sheet part as it is to be saved: the original bytes with each changed
// <c> regenerated, new cells put into their row (or a new row) in order, formulas'
// cached values cleared when asked, and an overwritten shared-formula master's
// formula handed to the first remaining cell of its group.
class SheetSplicer {
public:
    explicit SheetSplicer(const SheetPart& part) : m_part(part) {}

    // Hands the part to `sink` in pieces, in order; the whole never exists at once.
    void write(bool clearFormulaValues, const std::function<void(QByteArrayView)>& sink) const;

private:
    static std::pair<qsizetype, qsizetype> placeInRow(const SheetPart& part, const SheetPart::Row& row, int column);

    const SheetPart& m_part;
};

} // namespace padwell::builtin
