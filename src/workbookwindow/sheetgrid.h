#pragma once

#include <QList>
#include <QTableView>

#include <utility>

namespace padwell::builtin
{

class SheetCellDelegate;

// A table view that draws cells as a spreadsheet does: a text wider than its cell
// runs on over empty neighbours (the grid lines between them give way) and is cut
// where a filled cell stops it; a number or date that does not fit shows as "#"
// characters filling the cell (SheetCellDelegate). Only the drawing changes: the
// model's text stays the cell's whole text.
class SheetGrid : public QTableView
{
    Q_OBJECT
public:
    explicit SheetGrid(QWidget* parent = nullptr);

    // Called by the delegate for a text cell `textWidth` pixels wide (margins
    // included) that does not fit: true when the grid draws it over its neighbours
    // after the cells, so the delegate draws only the cell's background.
    bool takeOverflow(const QModelIndex& index, int textWidth, Qt::Alignment alignment);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Lives for one paint only, so a plain index will do.
    struct Overflow {
        QModelIndex index;
        int firstColumn; // the cells the text covers
        int lastColumn;
        Qt::Alignment alignment;
    };

    // The cell and its empty neighbours the text may cover, in the directions its
    // alignment runs; stops as soon as the text fits.
    std::pair<int, int> overflowColumns(const QModelIndex& index, int textWidth,
                                        Qt::Alignment alignment) const;
    bool coverable(int row, int column) const;
    // Texts from cells outside the repainted columns that reach into them.
    void findOverflowsFrom(const QRect& dirty);
    void drawOverflow(QPainter& painter, const Overflow& overflow) const;
    QColor backgroundAt(int row, int column) const;

    SheetCellDelegate* m_delegate = nullptr;
    QList<Overflow> m_overflows; // found during one paint
};

} // namespace padwell::builtin
