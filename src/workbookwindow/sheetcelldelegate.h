#pragma once

#include <QFont>
#include <QStyledItemDelegate>

#include <array>

namespace padwell::builtin
{

class SheetGrid;

// Draws one cell of a SheetGrid: a number or date wider than its cell becomes "#"
// characters filling it, a text wider than its cell is left to the grid to draw
// over the empty cells beside it.
class SheetCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit SheetCellDelegate(SheetGrid* grid);

    // Fills the option as for drawing the cell; a text that runs over its neighbours
    // is handed to the grid then.
    void prepare(QStyleOptionViewItem* option, const QModelIndex& index) const
    {
        initStyleOption(option, index);
    }

    // The horizontal room for text in a cell `cellWidth` pixels wide.
    static int textRoom(int cellWidth, const QWidget* widget);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    // The text's width: for a Latin-1 text the sum of its characters' widths, kept
    // per font (within a pixel or two of the shaped text, and enough to tell whether
    // it fits); measuring each text whole is the costly part of drawing a page.
    int textWidth(const QString& text, const QStyleOptionViewItem& option) const;

    SheetGrid* m_grid;
    mutable QFont m_advancesFont;               // the font m_advances hold widths of
    mutable std::array<qint16, 256> m_advances; // -1: not measured yet
};

} // namespace padwell::builtin
