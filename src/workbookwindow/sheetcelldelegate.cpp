#include "workbookwindow/sheetcelldelegate.h"

#include "workbookwindow/sheetgrid.h"
#include "workbookwindow/sheetmodel.h"

#include <QApplication>
#include <QStyle>

namespace padwell::builtin
{

SheetCellDelegate::SheetCellDelegate(SheetGrid* grid) : QStyledItemDelegate(grid), m_grid(grid)
{
    m_advances.fill(-1);
}

int SheetCellDelegate::textRoom(int cellWidth, const QWidget* widget)
{
    // The style keeps this margin on either side of an item's text.
    const QStyle* style = widget ? widget->style() : QApplication::style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    return cellWidth - 2 * margin;
}

int SheetCellDelegate::textWidth(const QString& text, const QStyleOptionViewItem& option) const
{
    if (option.font != m_advancesFont) {
        m_advancesFont = option.font;
        m_advances.fill(-1);
    }
    int width = 0;
    for (const QChar c : text) {
        const ushort code = c.unicode();
        if (code > 255)
            return option.fontMetrics.horizontalAdvance(text);
        if (m_advances[code] < 0)
            m_advances[code] = qint16(option.fontMetrics.horizontalAdvance(c));
        width += m_advances[code];
    }
    return width;
}

void SheetCellDelegate::initStyleOption(QStyleOptionViewItem* option,
                                        const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (option->text.isEmpty())
        return;
    const int room = textRoom(option->rect.width(), option->widget);
    const int width = textWidth(option->text, *option);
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
