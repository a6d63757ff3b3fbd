#include "sheets/builtin/sheet/changelog.h"

namespace padwell::builtin
{

bool ChangeLog::take(const Cell& cell)
{
    for (auto run = m_runs.begin(); run != m_runs.end(); ++run) {
        if (run->sheet == cell.sheet && run->row == cell.row && cell.column >= run->column &&
            cell.column < run->column + run->count) {
            takeFromRun(run, cell.column - run->column);
            return true;
        }
    }
    return false;
}

ChangeLog::Cell ChangeLog::takeAt(qsizetype index)
{
    if (index == m_size - 1) {
        // The last write: reverting all goes from the end.
        return takeFromRun(m_runs.end() - 1, m_runs.back().count - 1);
    }
    auto run = m_runs.begin();
    for (; index >= run->count; ++run)
        index -= run->count;
    return takeFromRun(run, int(index));
}

ChangeLog::Cell ChangeLog::takeFromRun(std::vector<Run>::iterator run, int offset)
{
    --m_size;
    const Cell cell{run->sheet, run->row, run->column + offset};
    if (run->count == 1) {
        m_runs.erase(run);
    } else if (offset == 0) {
        ++run->column;
        --run->count;
    } else if (offset == run->count - 1) {
        --run->count;
    } else {
        const Run after{run->sheet, run->row, cell.column + 1, run->count - offset - 1};
        run->count = offset;
        m_runs.insert(run + 1, after);
    }
    return cell;
}

} // namespace padwell::builtin
