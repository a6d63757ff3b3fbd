#include "workbookwindow/selectionareas.h"

#include <QItemSelection>

namespace padwell::builtin
{

namespace
{

bool joinable(const CellArea& a, const CellArea& b)
{
    const bool sameColumns = a.left == b.left && a.right == b.right;
    const bool sameRows = a.top == b.top && a.bottom == b.bottom;
    return (sameColumns && (a.bottom + 1 == b.top || b.bottom + 1 == a.top)) ||
           (sameRows && (a.right + 1 == b.left || b.right + 1 == a.left));
}

bool contains(const CellArea& outer, const CellArea& inner)
{
    return outer.top <= inner.top && outer.left <= inner.left && outer.bottom >= inner.bottom &&
           outer.right >= inner.right;
}

CellArea joined(const CellArea& a, const CellArea& b)
{
    return {std::min(a.top, b.top), std::min(a.left, b.left), std::max(a.bottom, b.bottom),
            std::max(a.right, b.right)};
}

} // namespace

QList<CellArea> AreasFromSelection(const QItemSelection& selection)
{
    QList<CellArea> areas;
    for (const QItemSelectionRange& range : selection) {
        if (range.isValid())
            areas.append(
                {range.top() + 1, range.left() + 1, range.bottom() + 1, range.right() + 1});
    }
    bool again = true;
    while (again) {
        again = false;
        for (qsizetype i = 0; i < areas.size() && !again; ++i) {
            for (qsizetype j = i + 1; j < areas.size() && !again; ++j) {
                if (contains(areas[i], areas[j]) || joinable(areas[i], areas[j])) {
                    areas[i] = joined(areas[i], areas[j]);
                    areas.removeAt(j);
                    again = true;
                } else if (contains(areas[j], areas[i])) {
                    areas[i] = areas[j];
                    areas.removeAt(j);
                    again = true;
                }
            }
        }
    }
    return areas;
}

} // namespace padwell::builtin
