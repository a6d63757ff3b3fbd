#include "app/filelistview.h"

#include "app/cursorfile.h"
#include "filelist/dragdrop.h"
#include "ground/errorreport.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

namespace padwell
{

namespace
{
// Screen rows (pixels from the top of the screen) beyond which a row drag scrolls the
// list: above the first one row up, from the second on one row down.
constexpr int ScrollUpAbove = 305;
constexpr int ScrollDownFrom = 365;

// A drop has no trap of its own; a failure while examining the dropped paths is
// reported under this location instead of ending the program.
const QString DropLocation = QStringLiteral("in Brannock2021/08/31.Form1.ListView1_OLEDragDrop ");
} // namespace

FileListView::FileListView(FileList& list, PointerHost& window, Dialogs& dialogs, QWidget* parent)
    : QTreeView(parent), m_list(list), m_window(window), m_dialogs(dialogs)
{
    setModel(&m_list);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Rows move only by the exchange below, never by Qt's own drag and drop.
    setDragEnabled(false);
    setAutoScroll(false);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    viewport()->setMouseTracking(true);
    header()->setStretchLastSection(false);
}

std::optional<int> FileListView::selectedRow() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first().row() + 1;
}

void FileListView::selectRow(int position)
{
    const QModelIndex row = m_list.index(position - 1);
    selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect |
                                               QItemSelectionModel::Rows);
}

std::optional<int> FileListView::rowAt(const QPoint& viewportPosition) const
{
    const QModelIndex hit = indexAt(viewportPosition);
    if (!hit.isValid())
        return std::nullopt;
    return hit.row() + 1;
}

void FileListView::mousePressEvent(QMouseEvent* event)
{
    m_rowDragActive = true;
    QTreeView::mousePressEvent(event);
    if (rowAt(event->position().toPoint()))
        rowClick();
}

// A press that lands on a row: that row starts a drag.
void FileListView::rowClick()
{
    QCursor dragPointer(Qt::DragMoveCursor);
    try {
        dragPointer = LoadCursorFile(m_dragPointerFile);
    } catch (const Error&) {
        // The drag works the same without its picture.
    }
    viewport()->setCursor(dragPointer);
    m_draggedRow = selectedRow();
}

void FileListView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_window.isBusy())
        m_window.setMousePointer(MousePointer::Default);
    if (!m_rowDragActive) {
        QTreeView::mouseMoveEvent(event);
        return;
    }
    // Qt's own press-and-move selection stays out of a row drag: the selection follows
    // the dragged text only.
    const std::optional<int> hoverRow = rowAt(event->position().toPoint());
    if (hoverRow)
        exchangeWithDraggedRow(*hoverRow, qRound(event->globalPosition().y()));
}

void FileListView::exchangeWithDraggedRow(int hoverRow, int screenY)
{
    // The dragged row may have gone since the last drag (removed, list cleared).
    if (!m_draggedRow || *m_draggedRow > m_list.count())
        return;
    const int draggedRow = *m_draggedRow;
    if (m_list.rowText(draggedRow) == m_list.rowText(hoverRow))
        return;

    const QString draggedText = m_list.rowText(draggedRow);
    m_list.setRowText(draggedRow, m_list.rowText(hoverRow));
    m_list.setRowText(hoverRow, draggedText);
    selectRow(hoverRow);
    m_draggedRow = hoverRow;

    if (screenY < ScrollUpAbove && hoverRow > 1)
        scrollTo(m_list.index(hoverRow - 2));
    else if (screenY >= ScrollDownFrom && hoverRow < m_list.count())
        scrollTo(m_list.index(hoverRow));
}

void FileListView::mouseReleaseEvent(QMouseEvent* event)
{
    m_rowDragActive = false;
    viewport()->setCursor(Qt::ArrowCursor);
    QTreeView::mouseReleaseEvent(event);
}

void FileListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    removeSelectedUnlessBusy();
}

void FileListView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Delete) {
        const QModelIndex before = currentIndex();
        QTreeView::keyPressEvent(event);
        // Qt's auto-scroll stays off so that a row drag scrolls only by its own rule;
        // a row the keyboard moves to is brought into view here instead.
        if (currentIndex().isValid() && currentIndex() != before)
            scrollTo(currentIndex());
        return;
    }
    event->accept();
    removeSelectedUnlessBusy();
}

bool FileListView::rowShown(int position) const
{
    const QRect row = visualRect(m_list.index(position - 1));
    const QRect shown = row.intersected(viewport()->rect());
    return !row.isEmpty() && shown.height() * 2 >= row.height();
}

void FileListView::removeSelectedUnlessBusy()
{
    if (m_window.isBusy() || m_list.count() == 0)
        return;
    // With rows but none selected there is nothing to remove.
    const std::optional<int> selected = selectedRow();
    if (!selected)
        return;
    // The list may have been scrolled away from the selection: a row the user cannot
    // see is not removed, it is brought into view for a second press to remove.
    if (!rowShown(*selected)) {
        scrollTo(m_list.index(*selected - 1));
        return;
    }
    m_list.remove(*selected);
}

// With rows, the current row's focus frame shows that the list has the keyboard; an
// empty list has no row to carry it, so the frame goes around the list's inside.
void FileListView::paintEvent(QPaintEvent* event)
{
    QTreeView::paintEvent(event);
    if (m_list.count() > 0 || !hasFocus())
        return;
    QPainter painter(viewport());
    QPen pen(palette().color(QPalette::Highlight));
    pen.setStyle(Qt::DotLine);
    painter.setPen(pen);
    painter.drawRect(viewport()->rect().adjusted(1, 1, -2, -2));
}

void FileListView::focusInEvent(QFocusEvent* event)
{
    QTreeView::focusInEvent(event);
    viewport()->update();
}

void FileListView::focusOutEvent(QFocusEvent* event)
{
    QTreeView::focusOutEvent(event);
    viewport()->update();
}

// The list only reads the dropped paths, so it takes them as a copy, or as a link
// when the source offers no copy; never as a move, since a source told its files were
// moved may delete them. A source that offers nothing but a move is refused.
bool FileListView::takeDroppedFileList(QDropEvent* event)
{
    const Qt::DropActions offered = event->possibleActions();
    const Qt::DropAction taken = offered.testFlag(Qt::CopyAction)   ? Qt::CopyAction
                                 : offered.testFlag(Qt::LinkAction) ? Qt::LinkAction
                                                                    : Qt::IgnoreAction;
    if (taken == Qt::IgnoreAction || !OffersFileList(*event->mimeData())) {
        event->ignore();
        return false;
    }
    event->setDropAction(taken);
    event->accept();
    return true;
}

void FileListView::dragEnterEvent(QDragEnterEvent* event)
{
    takeDroppedFileList(event);
}

void FileListView::dragMoveEvent(QDragMoveEvent* event)
{
    takeDroppedFileList(event);
}

void FileListView::dropEvent(QDropEvent* event)
{
    if (!takeDroppedFileList(event))
        return;
    ErrorTrap trap(m_dialogs, DropLocation);
    trap.step(100, [&] { DropOnList(m_list, m_dialogs, DroppedPaths(*event->mimeData())); });
}

} // namespace padwell
