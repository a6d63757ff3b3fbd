#pragma once

#include "filelist/filelist.h"
#include "ground/dialogs.h"
#include "ground/mousepointer.h"

#include <QString>
#include <QTreeView>

#include <optional>

namespace padwell
{

// ListView1: the file list shown in report view under one column. Besides showing the
// rows it removes the selected row (Delete key, double-click), lets the user reorder
// rows by dragging one over the others, and takes files dropped from other programs.
// While the window is busy the removal actions leave the rows alone. The keyboard
// keeps the current row in view, and only a row in view is removed.
class FileListView : public QTreeView
{
    Q_OBJECT
public:
    FileListView(FileList& list, PointerHost& window, Dialogs& dialogs, QWidget* parent = nullptr);

    // The picture shown as the list's pointer while a row is dragged. A file that
    // cannot be read gives Qt's move pointer instead.
    void setDragPointerFile(const QString& path) { m_dragPointerFile = path; }

    // The selected row's position (from 1), none when nothing is selected.
    std::optional<int> selectedRow() const;
    void selectRow(int position);

    bool rowDragActive() const { return m_rowDragActive; }
    std::optional<int> draggedRow() const { return m_draggedRow; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void rowClick();
    bool takeDroppedFileList(QDropEvent* event);
    void removeSelectedUnlessBusy();
    // Whether at least half of the row is inside the list's visible part.
    bool rowShown(int position) const;
    std::optional<int> rowAt(const QPoint& viewportPosition) const;
    void exchangeWithDraggedRow(int hoverRow, int screenY);

    FileList& m_list;
    PointerHost& m_window;
    Dialogs& m_dialogs;
    QString m_dragPointerFile;

    // The row drag: active from a press on the list to the release; the dragged row is
    // the one holding the dragged text, and stays known after the release until the
    // next row click.
    bool m_rowDragActive = false;
    std::optional<int> m_draggedRow;
};

} // namespace padwell
