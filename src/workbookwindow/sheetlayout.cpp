#include "workbookwindow/sheetlayout.h"

#include "sheets/builtin/sheet/sheetpart.h"

#include <QHeaderView>
#include <QTableView>

#include <cmath>

namespace padwell::builtin::SheetLayout
{

int columnPixels(double width)
{
    return std::max(0, int(std::lround(width * 7)));
}

int defaultColumnPixels(double characters)
{
    return std::max(8, int(std::lround(characters * 7 + 5)));
}

int rowPixels(double points)
{
    return std::max(0, int(std::lround(points * 4 / 3)));
}

void apply(QTableView& view, const SheetPart& part)
{
    QHeaderView& columns = *view.horizontalHeader();
    QHeaderView& rows = *view.verticalHeader();
    const int defaultRow = std::max(rowPixels(part.defaultRowHeight()), rows.minimumSectionSize());
    columns.setMinimumSectionSize(0);
    rows.setMinimumSectionSize(0);
    columns.setDefaultSectionSize(defaultColumnPixels(part.defaultColumnWidth()));
    rows.setDefaultSectionSize(defaultRow);

    const int columnCount = columns.count();
    for (const SheetPart::Column& column : part.columns()) {
        const int last = std::min(column.max, columnCount);
        for (int c = std::max(column.min, 1); c <= last; ++c) {
            if (column.hidden)
                view.setColumnHidden(c - 1, true);
            else if (column.width > 0)
                columns.resizeSection(c - 1, columnPixels(column.width));
        }
    }

    const int rowCount = rows.count();
    part.forEachRowLayout([&](int row, std::optional<double> height, bool hidden) {
        if (row > rowCount)
            return;
        if (hidden) {
            view.setRowHidden(row - 1, true);
            return;
        }
        const int pixels = rowPixels(*height);
        if (pixels != defaultRow)
            rows.resizeSection(row - 1, pixels);
    });

    // Frozen panes that start further in keep what lies before them out of reach.
    if (part.frozenRows() > 0) {
        for (int r = 1; r < std::min(part.frozenTopRow(), rowCount + 1); ++r)
            view.setRowHidden(r - 1, true);
    }
    if (part.frozenColumns() > 0) {
        for (int c = 1; c < std::min(part.frozenLeftColumn(), columnCount + 1); ++c)
            view.setColumnHidden(c - 1, true);
    }

    view.clearSpans();
    for (const CellArea& area : part.mergedAreas()) {
        if (area.top > rowCount || area.left > columnCount)
            continue;
        const int bottom = std::min(area.bottom, rowCount);
        const int right = std::min(area.right, columnCount);
        if (bottom > area.top || right > area.left)
            view.setSpan(area.top - 1, area.left - 1, bottom - area.top + 1, right - area.left + 1);
    }
}

} // namespace padwell::builtin::SheetLayout
