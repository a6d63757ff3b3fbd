#pragma once

// What a sheet remembers per cell written, by CellKey. A walk writes row by row, so
// keys nearly always come in ascending order: those are appended to a sorted list,
// which costs a fraction of a hash insert and answers the walk's own lookups (the
// cell just written, the cells ahead of it) at its end. Keys out of that order go to
// a hash. Internal to the Calc back-end.

#include "ground/cellkey.h"

#include <QHash>

#include <algorithm>
#include <utility>
#include <vector>

namespace padwell::calc
{

template <typename T> class CellKeyMap
{
public:
    void insert(CellKey key, const T& value)
    {
        if (m_ordered.empty() || key > m_ordered.back().first) {
            m_ordered.emplace_back(key, value);
        } else if (T* known = findIn(m_ordered, key)) {
            *known = value;
        } else {
            m_others.insert(key, value);
        }
    }

    const T* find(CellKey key) const
    {
        if (const T* known = findIn(m_ordered, key))
            return known;
        if (m_others.isEmpty())
            return nullptr;
        const auto known = m_others.constFind(key);
        return known == m_others.cend() ? nullptr : &*known;
    }

    bool contains(CellKey key) const { return find(key) != nullptr; }

private:
    // The value in `ordered` (const or not), or null.
    template <typename Ordered>
    static auto findIn(Ordered& ordered, CellKey key) -> decltype(&ordered.back().second)
    {
        if (ordered.empty() || key > ordered.back().first)
            return nullptr;
        if (key == ordered.back().first)
            return &ordered.back().second;
        const auto at = std::lower_bound(
            ordered.begin(), ordered.end(), key,
            [](const std::pair<CellKey, T>& entry, CellKey k) { return entry.first < k; });
        return at != ordered.end() && at->first == key ? &at->second : nullptr;
    }

    std::vector<std::pair<CellKey, T>> m_ordered;
    QHash<CellKey, T> m_others;
};

// The cells written, as a set.
class CellKeySet
{
public:
    void insert(CellKey key) { m_cells.insert(key, true); }
    bool contains(CellKey key) const { return m_cells.contains(key); }

private:
    CellKeyMap<bool> m_cells;
};

} // namespace padwell::calc
