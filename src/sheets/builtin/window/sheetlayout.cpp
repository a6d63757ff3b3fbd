#include "sheetlayout.h"

#include "sheetpart.h"

#include <QHeaderView>
#include <QTableView>

#include <cmath>

namespace padwell::builtin::SheetLayout {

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

    const CellArea used = part.usedRange();
    const int lastRow = std::min({used.bottom, used.top + RowHeightScanLimit - 1, rows.count()});
    for (int r = used.top; r <= lastRow; ++r) {
        const std::optional<double> height = part.rowHeight(r);
        if (!height)
            continue;
        const int pixels = rowPixels(*height);
        if (pixels != defaultRow)
            rows.resizeSection(r - 1, pixels);
    }
}

} // namespace padwell::builtin::SheetLayout
