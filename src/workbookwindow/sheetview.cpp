#include "workbookwindow/sheetview.h"

#include "sheets/builtin/sheet/sheetpart.h"
#include "sheets/builtin/workbookdocument.h"
#include "workbookwindow/selectionareas.h"
#include "workbookwindow/sheetlayout.h"
#include "workbookwindow/sheetmodel.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QWheelEvent>

namespace padwell::builtin
{

SheetView::SheetView(SheetModel* model, QWidget* parent) : SheetGrid(parent), m_model(model)
{
    setModel(model);
    setSelectionMode(ExtendedSelection);
    setSelectionBehavior(SelectItems);
    setEditTriggers(NoEditTriggers);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    horizontalHeader()->setHighlightSections(true);
    verticalHeader()->setHighlightSections(true);

    const SheetPart& part = model->document().sheetPart(model->sheetIndex());
    // The strips cover every row and column up to the last frozen one; those before
    // the panes' first cell are hidden by the layout.
    if (part.frozenRows() > 0)
        m_frozenRows =
            std::clamp(part.frozenTopRow() - 1 + part.frozenRows(), 0, model->rowCount() - 1);
    if (part.frozenColumns() > 0)
        m_frozenColumns = std::clamp(part.frozenLeftColumn() - 1 + part.frozenColumns(), 0,
                                     model->columnCount() - 1);
    m_paneStartPending = m_frozenRows > 0 || m_frozenColumns > 0;
    applyLayout();

    if (m_frozenRows > 0)
        m_topStrip = makeOverlay();
    if (m_frozenColumns > 0)
        m_leftStrip = makeOverlay();
    if (m_frozenRows > 0 && m_frozenColumns > 0)
        m_corner = makeOverlay();
    if (m_topStrip)
        m_rowDivider = makeDivider();
    if (m_leftStrip)
        m_columnDivider = makeDivider();
    // Strips made later lie higher; the grid lies under all of them.
    if (SheetGrid* lowest = m_topStrip ? m_topStrip : m_leftStrip)
        viewport()->stackUnder(lowest);

    if (m_topStrip) {
        connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_topStrip->horizontalScrollBar(),
                &QScrollBar::setValue);
    }
    if (m_leftStrip) {
        connect(verticalScrollBar(), &QScrollBar::valueChanged, m_leftStrip->verticalScrollBar(),
                &QScrollBar::setValue);
    }
    const auto follow = [this](Qt::Orientation orientation) {
        return [this, orientation](int logical, int, int size) {
            for (SheetGrid* strip : {m_topStrip, m_leftStrip, m_corner}) {
                if (!strip)
                    continue;
                QHeaderView* header = orientation == Qt::Horizontal ? strip->horizontalHeader()
                                                                    : strip->verticalHeader();
                header->resizeSection(logical, size);
            }
            updateOverlays();
        };
    };
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, follow(Qt::Horizontal));
    connect(verticalHeader(), &QHeaderView::sectionResized, this, follow(Qt::Vertical));
    connect(verticalHeader(), &QHeaderView::geometriesChanged, this, &SheetView::updateOverlays);
    connect(horizontalHeader(), &QHeaderView::geometriesChanged, this, &SheetView::updateOverlays);
    connect(model, &QAbstractItemModel::columnsInserted, this, &SheetView::applyLayout);
    updateOverlays();
}

SheetGrid* SheetView::makeOverlay()
{
    auto* strip = new SheetGrid(this);
    strip->setModel(model());
    strip->setSelectionModel(selectionModel());
    strip->setSelectionMode(selectionMode());
    strip->setEditTriggers(NoEditTriggers);
    strip->setWordWrap(false);
    strip->setTextElideMode(Qt::ElideNone);
    strip->setFocusPolicy(Qt::NoFocus);
    // The strip must not scroll to the current cell: it keeps its frozen part in view.
    strip->setAutoScroll(false);
    strip->setFrameShape(QFrame::NoFrame);
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SheetLayout::apply(*strip, m_model->document().sheetPart(m_model->sheetIndex()));
    // The strips' headers lie over the grid's own, so that is where the user drags a
    // column's or a row's edge: the grid takes the new size, and every strip follows it.
    for (const Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
        QHeaderView* stripHeader =
            orientation == Qt::Horizontal ? strip->horizontalHeader() : strip->verticalHeader();
        QHeaderView* gridHeader =
            orientation == Qt::Horizontal ? horizontalHeader() : verticalHeader();
        stripHeader->setSectionResizeMode(QHeaderView::Interactive);
        connect(stripHeader, &QHeaderView::sectionResized, gridHeader,
                [gridHeader](int logical, int, int size) {
                    if (gridHeader->sectionSize(logical) != size)
                        gridHeader->resizeSection(logical, size);
                });
    }
    strip->viewport()->installEventFilter(this);
    strip->show();
    return strip;
}

// A line over the grid where the frozen part ends, as the application draws it: the
// strips alone look like the sheet's own first rows and columns.
QWidget* SheetView::makeDivider()
{
    auto* line = new QWidget(this);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Shadow));
    line->setPalette(palette);
    line->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->show();
    return line;
}

void SheetView::applyLayout()
{
    SheetLayout::apply(*this, m_model->document().sheetPart(m_model->sheetIndex()));
    for (SheetGrid* strip : {m_topStrip, m_leftStrip, m_corner}) {
        if (strip)
            SheetLayout::apply(*strip, m_model->document().sheetPart(m_model->sheetIndex()));
    }
    updateOverlays();
}

int SheetView::frozenWidth() const
{
    int width = 0;
    for (int c = 0; c < m_frozenColumns; ++c)
        width += columnWidth(c);
    return width;
}

int SheetView::frozenHeight() const
{
    int height = 0;
    for (int r = 0; r < m_frozenRows; ++r)
        height += rowHeight(r);
    return height;
}

void SheetView::updateOverlays()
{
    const int frame = frameWidth();
    const int headerWidth = verticalHeader()->isVisible() ? verticalHeader()->width() : 0;
    const int headerHeight = horizontalHeader()->isVisible() ? horizontalHeader()->height() : 0;
    for (SheetGrid* strip : {m_topStrip, m_leftStrip, m_corner}) {
        if (!strip)
            continue;
        strip->verticalHeader()->setFixedWidth(headerWidth);
        strip->horizontalHeader()->setFixedHeight(headerHeight);
    }
    if (m_topStrip) {
        m_topStrip->setGeometry(frame, frame, headerWidth + viewport()->width(),
                                headerHeight + frozenHeight());
        m_topStrip->horizontalScrollBar()->setValue(horizontalScrollBar()->value());
    }
    if (m_leftStrip) {
        m_leftStrip->setGeometry(frame, frame, headerWidth + frozenWidth(),
                                 headerHeight + viewport()->height());
        m_leftStrip->verticalScrollBar()->setValue(verticalScrollBar()->value());
    }
    if (m_corner)
        m_corner->setGeometry(frame, frame, headerWidth + frozenWidth(),
                              headerHeight + frozenHeight());
    if (m_rowDivider) {
        m_rowDivider->setGeometry(frame, frame + headerHeight + frozenHeight() - 1,
                                  headerWidth + viewport()->width(), 1);
        m_rowDivider->raise();
    }
    if (m_columnDivider) {
        m_columnDivider->setGeometry(frame + headerWidth + frozenWidth() - 1, frame, 1,
                                     headerHeight + viewport()->height());
        m_columnDivider->raise();
    }
}

void SheetView::resizeEvent(QResizeEvent* event)
{
    SheetGrid::resizeEvent(event);
    updateOverlays();
    // Scrolling needs the viewport's size: the first resize gives it.
    if (m_paneStartPending && viewport()->height() > 0) {
        m_paneStartPending = false;
        showScrolledPaneStart();
    }
}

// Scrolls the free part so that the scrolling pane's first cell, as the file left
// it, comes right after the frozen rows and columns.
void SheetView::showScrolledPaneStart()
{
    const SheetPart& part = m_model->document().sheetPart(m_model->sheetIndex());
    const int row = std::clamp(part.scrolledTopRow(), m_frozenRows + 1, m_model->rowCount()) - 1;
    const int column =
        std::clamp(part.scrolledLeftColumn(), m_frozenColumns + 1, m_model->columnCount()) - 1;
    // The scroll bars count the rows and columns shown, the strips' ones among them.
    const auto shownBefore = [](const QHeaderView* header, int section) {
        int shown = 0;
        if (header->hiddenSectionCount() == 0)
            return section;
        for (int s = 0; s < section; ++s)
            shown += header->isSectionHidden(s) ? 0 : 1;
        return shown;
    };
    verticalScrollBar()->setValue(shownBefore(verticalHeader(), row) -
                                  shownBefore(verticalHeader(), m_frozenRows));
    horizontalScrollBar()->setValue(shownBefore(horizontalHeader(), column) -
                                    shownBefore(horizontalHeader(), m_frozenColumns));
    scrollTo(m_model->index(row, column));
}

bool SheetView::eventFilter(QObject* watched, QEvent* event)
{
    // A wheel over a frozen strip scrolls the grid, which the strips follow. Only the
    // strips' wheels are passed on: the view also watches its own scroll bars, and the
    // viewport hands its wheel to them, so passing theirs back would never end.
    if (event->type() == QEvent::Wheel) {
        for (SheetGrid* strip : {m_topStrip, m_leftStrip, m_corner}) {
            if (strip && watched == strip->viewport()) {
                QCoreApplication::sendEvent(viewport(), event);
                return true;
            }
        }
    }
    return SheetGrid::eventFilter(watched, event);
}

void SheetView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    const int vertical = verticalScrollBar()->value();
    const int horizontal = horizontalScrollBar()->value();
    SheetGrid::scrollTo(index, hint);
    if (!index.isValid())
        return;
    // A frozen cell is always in view: scrolling to it must not move the grid.
    if (index.row() < m_frozenRows)
        verticalScrollBar()->setValue(vertical);
    if (index.column() < m_frozenColumns)
        horizontalScrollBar()->setValue(horizontal);
    // A free cell must not end up under the frozen strips.
    if (index.row() >= m_frozenRows) {
        for (int guard = 0; guard <= m_frozenRows && visualRect(index).top() < frozenHeight() &&
                            verticalScrollBar()->value() > 0;
             ++guard)
            verticalScrollBar()->setValue(verticalScrollBar()->value() - 1);
    }
    if (index.column() >= m_frozenColumns) {
        for (int guard = 0; guard <= m_frozenColumns && visualRect(index).left() < frozenWidth() &&
                            horizontalScrollBar()->value() > 0;
             ++guard)
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() - 1);
    }
}

QList<CellArea> SheetView::selectedAreas() const
{
    return AreasFromSelection(selectionModel()->selection());
}

void SheetView::selectAreas(const QList<CellArea>& areas)
{
    QItemSelection selection;
    for (const CellArea& area : areas) {
        const int bottom = std::min(area.bottom, m_model->rowCount());
        const int right = std::min(area.right, m_model->columnCount());
        if (area.top > bottom || area.left > right)
            continue;
        selection.select(m_model->index(area.top - 1, area.left - 1),
                         m_model->index(bottom - 1, right - 1));
    }
    if (selection.isEmpty())
        return;
    const QModelIndex first = selection.first().topLeft();
    selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    scrollTo(first);
}

void SheetView::goToCell(int row, int column)
{
    if (row < 1 || column < 1 || row > m_model->rowCount() || column > m_model->columnCount())
        return;
    const QModelIndex cell = m_model->index(row - 1, column - 1);
    selectionModel()->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect);
    scrollTo(cell, PositionAtCenter);
}

} // namespace padwell::builtin
