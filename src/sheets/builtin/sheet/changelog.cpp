#include "sheets/builtin/sheet/changelog.h"

namespace padwell::builtin
{

bool ChangeLog::take(const Cell& cell)
{
    qsizetype index = 0;
    for (const Run& run : m_runs) {
        if (run.sheet == cell.sheet && run.row == cell.row && cell.column >= run.column &&
            cell.column < run.column + run.count) {
            takeAt(index + (cell.column - run.column));
            return true;
        }
        index += run.count;
    }
    return false;
}

ChangeLog::Cell ChangeLog::takeAt(qsizetype index)
{
    --m_size;
    if (index == m_size) {
        // The last write: reverting all goes from the end.
        Run& last = m_runs.back();
        const Cell cell{last.sheet, last.row, last.column + last.count - 1};
        if (--last.count == 0)
            m_runs.pop_back();
        return cell;
    }
    auto run = m_runs.begin();
    for (; index >= run->count; ++run)
        index -= run->count;
    const Cell cell{run->sheet, run->row, run->column + int(index)};
    if (run->count == 1) {
        m_runs.erase(run);
    } else if (index == 0) {
        ++run->column;
        --run->count;
    } else if (index == run->count - 1) {
        --run->count;
    } else {
        const Run after{run->sheet, run->row, cell.column + 1, run->count - int(index) - 1};
        run->count = int(index);
        m_runs.insert(run + 1, after);
    }
    return cell;
}

} // namespace padwell::builtin
