#pragma once

#include "sheets/builtin/workbookdocument.h"

#include <QList>

#include <optional>

namespace padwell::builtin
{

// The changes of a workbook in reading order (sheet by sheet, row by row, left to
// right), for stepping through them. Built once per change of the log, searched
// by position.
class ChangeIndex
{
public:
    struct Position {
        int sheet = 0;
        int row = 0;
        int column = 0;
        auto operator<=>(const Position&) const = default;
    };

    void rebuild(const WorkbookDocument& document);

    qsizetype count() const { return m_entries.size(); }
    const CellChange& at(qsizetype k) const { return m_entries.at(k).change; }
    // The index of change k in WorkbookDocument::changes(), for revert().
    int logIndex(qsizetype k) const { return m_entries.at(k).logIndex; }

    std::optional<qsizetype> find(Position cell) const;
    // The first change after `cell`, or the first of all after the last one.
    std::optional<qsizetype> next(Position cell) const;
    // The last change before `cell`, or the last of all before the first one.
    std::optional<qsizetype> previous(Position cell) const;

private:
    struct Entry {
        Position position;
        int logIndex = 0;
        CellChange change;
    };
    QList<Entry> m_entries;
};

} // namespace padwell::builtin
