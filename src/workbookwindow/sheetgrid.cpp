#include "workbookwindow/sheetgrid.h"

#include "workbookwindow/sheetcelldelegate.h"
#include "workbookwindow/sheetmodel.h"

#include <QItemSelectionModel>
#include <QPaintEvent>
#include <QPainter>

namespace padwell::builtin
{

namespace
{
// How far the grid looks beside the repainted cells for a text that runs into them;
// a text reaching further in from outside them is not drawn there.
constexpr int OverflowReach = 64;
} // namespace

SheetGrid::SheetGrid(QWidget* parent) : QTableView(parent)
{
    m_delegate = new SheetCellDelegate(this);
    setItemDelegate(m_delegate);
}

bool SheetGrid::coverable(int row, int column) const
{
    if (column < 0 || column >= model()->columnCount())
        return false;
    if (rowSpan(row, column) > 1 || columnSpan(row, column) > 1)
        return false;
    return model()->index(row, column).data(Qt::DisplayRole).toString().isEmpty();
}

std::pair<int, int> SheetGrid::overflowColumns(const QModelIndex& index, int textWidth,
                                               Qt::Alignment alignment) const
{
    const int row = index.row();
    int left = index.column();
    int right = index.column();
    int width = columnWidth(left);
    const Qt::Alignment horizontal = alignment & Qt::AlignHorizontal_Mask;
    bool rightOpen = !(horizontal & Qt::AlignRight);
    bool leftOpen = horizontal & (Qt::AlignRight | Qt::AlignHCenter);
    for (int step = 0; width < textWidth && (rightOpen || leftOpen) && step < OverflowReach;
         ++step) {
        if (rightOpen) {
            rightOpen = coverable(row, right + 1);
            if (rightOpen)
                width += columnWidth(++right);
        }
        if (leftOpen && width < textWidth) {
            leftOpen = coverable(row, left - 1);
            if (leftOpen)
                width += columnWidth(--left);
        }
    }
    return {left, right};
}

bool SheetGrid::takeOverflow(const QModelIndex& index, int textWidth, Qt::Alignment alignment)
{
    if (rowSpan(index.row(), index.column()) > 1 || columnSpan(index.row(), index.column()) > 1)
        return false;
    const auto [first, last] = overflowColumns(index, textWidth, alignment);
    if (first == last)
        return false;
    for (const Overflow& known : std::as_const(m_overflows)) {
        if (known.index == index)
            return true;
    }
    m_overflows.append({index, first, last, alignment});
    return true;
}

void SheetGrid::findOverflowsFrom(const QRect& dirty)
{
    const int firstRow = rowAt(dirty.top());
    const int lastRow = rowAt(dirty.bottom());
    const int firstColumn = columnAt(dirty.left());
    const int lastColumn = columnAt(dirty.right());
    if (firstRow < 0 || firstColumn < 0)
        return;
    const int rows = lastRow < 0 ? model()->rowCount() - 1 : lastRow;
    const int columns = lastColumn < 0 ? model()->columnCount() - 1 : lastColumn;
    // Past the sheet's last filled column there is no text to find.
    const auto* sheet = qobject_cast<const SheetModel*>(model());
    const int lastFilled = sheet ? sheet->usedColumns() - 1 : model()->columnCount() - 1;
    for (int row = firstRow; row <= rows; ++row) {
        if (isRowHidden(row))
            continue;
        // A text to the left runs right, one to the right runs left; each passes only
        // through empty cells, so an edge cell holding something ends the search.
        for (const int direction : {-1, 1}) {
            const int edge = direction < 0 ? firstColumn : columns;
            // Nothing lies left of the first column or right of the last filled one.
            if ((direction < 0 && edge == 0) || (direction > 0 && edge >= lastFilled))
                continue;
            if (edge <= lastFilled && !coverable(row, edge))
                continue;
            int column = direction < 0 ? std::min(edge, lastFilled + 1) : edge;
            for (int step = 0; step < OverflowReach; ++step) {
                column += direction;
                if (column < 0 || column > lastFilled)
                    break;
                if (coverable(row, column))
                    continue;
                const QModelIndex owner = model()->index(row, column);
                QStyleOptionViewItem option;
                initViewItemOption(&option);
                option.rect = visualRect(owner);
                // The delegate decides as when it draws the cell, and hands the text
                // over only when it reaches beyond its cell.
                m_delegate->prepare(&option, owner);
                break;
            }
        }
    }
}

QColor SheetGrid::backgroundAt(int row, int column) const
{
    const QModelIndex cell = model()->index(row, column);
    if (selectionModel() && selectionModel()->isSelected(cell))
        return palette().color(hasFocus() ? QPalette::Active : QPalette::Inactive,
                               QPalette::Highlight);
    const QVariant background = cell.data(Qt::BackgroundRole);
    if (background.canConvert<QColor>() && background.value<QColor>().isValid())
        return background.value<QColor>();
    return palette().color(QPalette::Base);
}

void SheetGrid::drawOverflow(QPainter& painter, const Overflow& overflow) const
{
    const int row = overflow.index.row();
    const int owner = overflow.index.column();
    const int left = columnViewportPosition(overflow.firstColumn);
    const QRect area(left, rowViewportPosition(row),
                     columnViewportPosition(overflow.lastColumn) +
                         columnWidth(overflow.lastColumn) - left,
                     rowHeight(row));
    // The grid lines between the covered cells give way to the text; each takes the
    // colour of the empty cell beside it.
    if (showGrid()) {
        for (int column = overflow.firstColumn + 1; column <= overflow.lastColumn; ++column) {
            const QColor colour = backgroundAt(row, column == owner ? column - 1 : column);
            painter.fillRect(
                QRect(columnViewportPosition(column) - 1, area.top(), 1, area.height() - 1),
                colour);
        }
    }
    const QString text = overflow.index.data(Qt::DisplayRole).toString();
    const int room = SheetCellDelegate::textRoom(area.width(), this);
    const int margin = (area.width() - room) / 2;
    Qt::Alignment alignment = overflow.alignment;
    if (fontMetrics().horizontalAdvance(text) > room)
        alignment = (alignment & ~Qt::AlignHorizontal_Mask) | Qt::AlignLeft;
    painter.save();
    painter.setClipRect(area.adjusted(0, 0, -1, -1), Qt::IntersectClip);
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(area.adjusted(margin, 0, -margin, 0), int(alignment) | Qt::TextSingleLine,
                     text);
    painter.restore();
}

void SheetGrid::paintEvent(QPaintEvent* event)
{
    m_overflows.clear();
    QTableView::paintEvent(event);
    findOverflowsFrom(event->rect());
    if (m_overflows.isEmpty())
        return;
    QPainter painter(viewport());
    for (const Overflow& overflow : std::as_const(m_overflows))
        drawOverflow(painter, overflow);
    m_overflows.clear();
}

} // namespace padwell::builtin
