#pragma once

#include "automation.h"

#include <QtGlobal>

#include <span>
#include <vector>

namespace padwell::builtin {

// Which formulas read a cell: every distinct cell or range that some formula
// refers to is one node, and each node lists the formulas that read it.
//
// Ranges are kept as intervals, never cell by cell: a reference to a whole column
// costs one entry however many rows it spans. Per sheet, single cells are a sorted
// list; ranges up to kNarrowColumns wide sit in a bucket per column, short ones
// (up to kShortRows rows) sorted by their top row, tall ones in a short list of
// their own; wider ranges in one list per sheet. Finding the nodes of a cell then
// costs a few searches plus the tall and wide ranges of its column and sheet,
// which real workbooks hold few of (and which the same range read by many
// formulas counts once).
class DependencyMap {
public:
    // Building: every reference of every formula, then finish().
    void add(int formula, int sheet, const CellArea& area);
    void finish(int formulaCount);

    int nodeCount() const { return int(m_nodes.size()); }
    std::span<const int> dependents(int node) const;
    std::span<const int> nodesOf(int formula) const;
    int nodeSheet(int node) const { return m_nodes[size_t(node)].sheet; }
    const CellArea& nodeArea(int node) const { return m_nodes[size_t(node)].area; }

    // Calls visit(node) for every node whose area holds the cell.
    template <typename Visit>
    void forEachNodeAt(int sheet, int row, int column, Visit visit) const;

private:
    static constexpr int kNarrowColumns = 64;
    static constexpr int kShortRows = 256;
    static quint64 key(int row, int column) { return (quint64(row) << 16) | quint64(column); }

    struct Node {
        int sheet;
        CellArea area;
    };
    struct Top {
        int top;
        int node;
    };
    struct Bucket {
        std::vector<Top> shortRanges;  // sorted by top
        std::vector<int> tallRanges;
    };
    struct Sheet {
        std::vector<std::pair<quint64, int>> cells;  // sorted by key
        std::vector<Bucket> columns;                 // by column; empty past the last used
        std::vector<int> wideRanges;
    };

    std::vector<Node> m_nodes;
    std::vector<Sheet> m_sheets;
    std::vector<std::pair<int, int>> m_pending;  // (node, formula) while building
    // Compressed rows: node -> formulas, formula -> nodes.
    std::vector<int> m_dependentStart, m_dependents;
    std::vector<int> m_nodeStart, m_formulaNodes;
};

template <typename Visit>
void DependencyMap::forEachNodeAt(int sheet, int row, int column, Visit visit) const
{
    if (sheet < 0 || size_t(sheet) >= m_sheets.size())
        return;
    const Sheet& s = m_sheets[size_t(sheet)];
    const quint64 k = key(row, column);
    auto cell = std::lower_bound(s.cells.begin(), s.cells.end(), k,
                                 [](const std::pair<quint64, int>& e, quint64 k) { return e.first < k; });
    if (cell != s.cells.end() && cell->first == k)
        visit(cell->second);
    auto contains = [this, row, column](int node) {
        const CellArea& a = m_nodes[size_t(node)].area;
        return row >= a.top && row <= a.bottom && column >= a.left && column <= a.right;
    };
    if (size_t(column) < s.columns.size()) {
        const Bucket& b = s.columns[size_t(column)];
        auto it = std::lower_bound(b.shortRanges.begin(), b.shortRanges.end(), row - kShortRows + 1,
                                   [](const Top& t, int top) { return t.top < top; });
        for (; it != b.shortRanges.end() && it->top <= row; ++it)
            if (m_nodes[size_t(it->node)].area.bottom >= row)
                visit(it->node);
        for (int node : b.tallRanges)
            if (contains(node))
                visit(node);
    }
    for (int node : s.wideRanges)
        if (contains(node))
            visit(node);
}

} // namespace padwell::builtin
