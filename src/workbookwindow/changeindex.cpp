#include "workbookwindow/changeindex.h"

#include <algorithm>

namespace padwell::builtin
{

void ChangeIndex::rebuild(const WorkbookDocument& document)
{
    const QList<CellChange> changes = document.changes();
    m_entries.clear();
    m_entries.reserve(changes.size());
    for (qsizetype i = 0; i < changes.size(); ++i) {
        const CellChange& change = changes.at(i);
        m_entries.append({{change.sheet, change.row, change.column}, int(i), change});
    }
    std::sort(m_entries.begin(), m_entries.end(),
              [](const Entry& a, const Entry& b) { return a.position < b.position; });
}

std::optional<qsizetype> ChangeIndex::find(Position cell) const
{
    const auto it =
        std::lower_bound(m_entries.begin(), m_entries.end(), cell,
                         [](const Entry& e, const Position& p) { return e.position < p; });
    if (it == m_entries.end() || it->position != cell)
        return std::nullopt;
    return it - m_entries.begin();
}

std::optional<qsizetype> ChangeIndex::next(Position cell) const
{
    if (m_entries.isEmpty())
        return std::nullopt;
    const auto it =
        std::upper_bound(m_entries.begin(), m_entries.end(), cell,
                         [](const Position& p, const Entry& e) { return p < e.position; });
    return it == m_entries.end() ? 0 : it - m_entries.begin();
}

std::optional<qsizetype> ChangeIndex::previous(Position cell) const
{
    if (m_entries.isEmpty())
        return std::nullopt;
    const auto it =
        std::lower_bound(m_entries.begin(), m_entries.end(), cell,
                         [](const Entry& e, const Position& p) { return e.position < p; });
    return it == m_entries.begin() ? m_entries.size() - 1 : (it - m_entries.begin()) - 1;
}

} // namespace padwell::builtin
