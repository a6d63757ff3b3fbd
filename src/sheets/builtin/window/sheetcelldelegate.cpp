#include "sheetcelldelegate.h"

#include "sheetgrid.h"
#include "sheetmodel.h"

#include <QApplication>
#include <QStyle>

namespace padwell::builtin {

SheetCellDelegate::SheetCellDelegate(SheetGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

int SheetCellDelegate::textRoom(int cellWidth, const QWidget* widget)
{
    // The style keeps this margin on either side of an item's text.
    const QStyle* style = widget ? widget->style() : QApplication::style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    return cellWidth - 2 * margin;
}

void SheetCellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (option->text.isEmpty())
        return;
    const int room = textRoom(option->rect.width(), option->widget);
    const int width = option->fontMetrics.horizontalAdvance(option->text);
    if (width <= room)
        return;
    if (index.data(SheetModel::HoldsNumberRole).toBool()) {
        // A cut number reads as another number: show that it does not fit instead.
        const int hash = std::max(1, option->fontMetrics.horizontalAdvance(QLatin1Char('#')));
        option->text = QString(std::max(0, room / hash), QLatin1Char('#'));
        return;
    }
    const Qt::Alignment alignment = option->displayAlignment;
    if (m_grid->takeOverflow(index, width + option->rect.width() - room, alignment)) {
        option->text.clear();
        return;
    }
    // Blocked on both sides: the text shows from its start and is cut at the cell's
    // right edge.
    option->displayAlignment = (alignment & ~Qt::AlignHorizontal_Mask) | Qt::AlignLeft;
}

} // namespace padwell::builtin
