#pragma once

#include "engine/automation.h"

#include "workbookwindow/sheetgrid.h"

namespace padwell::builtin
{

class SheetModel;

// The grid of one worksheet, with the sheet's column widths, row heights, hidden rows
// and columns, merged cells and frozen panes. Frozen rows and columns are views of
// their own laid over the grid's edges (the top strip, the left strip and their
// corner); they share the grid's model and selection and follow its scrolling along
// their free direction. Panes frozen further in than A1 hide what lies before them,
// and the grid opens scrolled to where the file left its scrolling pane.
class SheetView : public SheetGrid
{
    Q_OBJECT
public:
    explicit SheetView(SheetModel* model, QWidget* parent = nullptr);

    SheetModel* sheetModel() const { return m_model; }
    int frozenRows() const { return m_frozenRows; }
    int frozenColumns() const { return m_frozenColumns; }
    // The lines that mark where the frozen rows and columns end; null without them.
    const QWidget* rowDivider() const { return m_rowDivider; }
    const QWidget* columnDivider() const { return m_columnDivider; }

    // The selection as rectangles from 1, in the order selected.
    QList<CellArea> selectedAreas() const;
    void selectAreas(const QList<CellArea>& areas);
    // Makes the cell (from 1) current and selected, and scrolls it into the middle.
    void goToCell(int row, int column);

    // Reads widths, heights and panes from the sheet again (after it was reloaded).
    void applyLayout();

    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SheetGrid* makeOverlay();
    QWidget* makeDivider();
    void updateOverlays();
    void showScrolledPaneStart();
    int frozenWidth() const;
    int frozenHeight() const;

    SheetModel* m_model;
    int m_frozenRows = 0;
    int m_frozenColumns = 0;
    SheetGrid* m_topStrip = nullptr;
    SheetGrid* m_leftStrip = nullptr;
    SheetGrid* m_corner = nullptr;
    // Lines along the frozen rows' lower edge and the frozen columns' right edge.
    QWidget* m_rowDivider = nullptr;
    QWidget* m_columnDivider = nullptr;
    bool m_paneStartPending = false;
};

} // namespace padwell::builtin
