#pragma once

#include <QtGlobal>

#include <vector>

namespace padwell::builtin
{

// Where the changed cells of a workbook are, in the order of their first writes.
// Their texts and original XML are read when asked for: the opened bytes never
// change, and a walk over a million cells must not keep a million copies of them.
//
// Kept as runs of cells written one after the other along a row: a walk over a
// million cells writes them in that order, so its log is one run per row.
class ChangeLog
{
public:
    struct Cell {
        int sheet;
        int row;
        int column;
    };

    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    // Every write of a walk comes here: kept inline.
    void append(const Cell& cell)
    {
        ++m_size;
        if (!m_runs.empty()) {
            Run& last = m_runs.back();
            if (last.sheet == cell.sheet && last.row == cell.row &&
                last.column + last.count == cell.column) {
                ++last.count;
                return;
            }
        }
        m_runs.push_back(Run{cell.sheet, cell.row, cell.column, 1});
    }
    template <typename Visit> void forEach(Visit visit) const
    {
        for (const Run& run : m_runs)
            for (int k = 0; k < run.count; ++k)
                visit(Cell{run.sheet, run.row, run.column + k});
    }
    // Takes the cell at `index` (in the order of the first writes) out of the log.
    Cell takeAt(qsizetype index);
    // Takes `cell` out of the log; false when it is not there. Looks through the runs,
    // not the cells: a walk's log has a run per row.
    bool take(const Cell& cell);

private:
    struct Run {
        int sheet;
        int row;
        int column;
        int count;
    };
    // Takes the cell `offset` places into `run` out of the log.
    Cell takeFromRun(std::vector<Run>::iterator run, int offset);

    std::vector<Run> m_runs;
    qsizetype m_size = 0;
};

} // namespace padwell::builtin
