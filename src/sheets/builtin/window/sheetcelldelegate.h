#pragma once

#include <QStyledItemDelegate>

namespace padwell::builtin {

class SheetGrid;

// Draws one cell of a SheetGrid: a number or date wider than its cell becomes "#"
// characters filling it, a text wider than its cell is left to the grid to draw
// over the empty cells beside it.
class SheetCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit SheetCellDelegate(SheetGrid* grid);

    // Fills the option as for drawing the cell; a text that runs over its neighbours
    // is handed to the grid then.
    void prepare(QStyleOptionViewItem* option, const QModelIndex& index) const { initStyleOption(option, index); }

    // The horizontal room for text in a cell `cellWidth` pixels wide.
    static int textRoom(int cellWidth, const QWidget* widget);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    SheetGrid* m_grid;
};

} // namespace padwell::builtin
