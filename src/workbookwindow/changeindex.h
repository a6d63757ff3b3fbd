#pragma once

#include "sheets/builtin/workbookdocument.h"

#include <optional>
#include <vector>

namespace padwell::builtin
{

// Where the changes of a workbook are, in reading order (sheet by sheet, row by row,
// left to right), for stepping through them. Built from the document's log when the
// run has written, then kept up to date as changes are reverted one by one: a revert
// costs a search and a removal, not a new index of every change.
class ChangeIndex
{
public:
    using Position = CellKeyOnSheet;

    void rebuild(const WorkbookDocument& document);
    // The change at `cell` is gone (reverted).
    void remove(Position cell);

    qsizetype count() const { return qsizetype(m_positions.size()); }
    Position at(qsizetype k) const { return m_positions[size_t(k)]; }

    std::optional<qsizetype> find(Position cell) const;
    // The first change after `cell`, or the first of all after the last one.
    std::optional<qsizetype> next(Position cell) const;
    // The last change before `cell`, or the last of all before the first one.
    std::optional<qsizetype> previous(Position cell) const;

private:
    std::vector<Position> m_positions; // sorted
};

} // namespace padwell::builtin
