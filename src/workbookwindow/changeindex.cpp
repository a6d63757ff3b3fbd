#include "workbookwindow/changeindex.h"

#include <algorithm>

namespace padwell::builtin
{

void ChangeIndex::rebuild(const WorkbookDocument& document)
{
    const QList<Position> cells = document.changedCells();
    m_positions.assign(cells.begin(), cells.end());
    std::sort(m_positions.begin(), m_positions.end());
}

void ChangeIndex::remove(Position cell)
{
    if (const std::optional<qsizetype> k = find(cell))
        m_positions.erase(m_positions.begin() + *k);
}

std::optional<qsizetype> ChangeIndex::find(Position cell) const
{
    const auto it = std::lower_bound(m_positions.begin(), m_positions.end(), cell);
    if (it == m_positions.end() || *it != cell)
        return std::nullopt;
    return it - m_positions.begin();
}

std::optional<qsizetype> ChangeIndex::next(Position cell) const
{
    if (m_positions.empty())
        return std::nullopt;
    const auto it = std::upper_bound(m_positions.begin(), m_positions.end(), cell);
    return it == m_positions.end() ? 0 : it - m_positions.begin();
}

std::optional<qsizetype> ChangeIndex::previous(Position cell) const
{
    if (m_positions.empty())
        return std::nullopt;
    const auto it = std::lower_bound(m_positions.begin(), m_positions.end(), cell);
    return it == m_positions.begin() ? count() - 1 : (it - m_positions.begin()) - 1;
}

} // namespace padwell::builtin
