/*
 * Drives FileListView on a shown form through removal, keyboard scrolling, the empty-list focus
 * frame, row drags that exchange texts, drag scrolling, the drag pointer and external file drops.
 * Row positions throughout are 1-based: the helpers turn a position into the centre of its
 * rectangle in viewport coordinates and send presses, moves and releases to the viewport. A row
 * drag is therefore always a press, any number of moves, then a release, in that order. Each test
 * function, and each data row of a data-driven one, gets a new fixture from init that cleanup
 * destroys, so rows, files and pointer state never carry over between cases.
 */
#include "formfixture.h"

#include "app/filelistview.h"

#include <QApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QUrl>

using namespace padwell;
using namespace padwell::test;

class TstFileListView : public QObject
{
    Q_OBJECT
private slots:
    // Builds a new fixture and shows the form before every test function and every data row, so
    // each case starts from an empty list.
    void init();
    // Dropping the fixture here destroys the form and its list before the next case builds a new
    // one.
    void cleanup() { f.reset(); }

    void removal_data();
    void removal();
    void removalOnAnEmptyList();
    void keysKeepTheCurrentRowInView_data();
    void keysKeepTheCurrentRowInView();
    void deleteRemovesTheRowInView();
    void deleteBringsASelectionScrolledAwayBack();
    void emptyListShowsItHasTheFocus();
    void dragExchangesTexts_data();
    void dragExchangesTexts();
    void deleteAfterDragRemovesTheReceivingRow();
    void dragScrollsByScreenRow_data();
    void dragScrollsByScreenRow();
    void dragPointerFromTheProgramFolder();
    void dropAcceptsOnlyFileLists();
    void dropNeverReportsMove_data();
    void dropNeverReportsMove();

private:
    // Converts a 1-based position to the 0-based model index before asking the view for its
    // rectangle.
    QPoint rowCentre(int position) const;
    void press(int position);
    // With screenY set, only the global Y of the move changes; the local point stays at the row's
    // centre, so the view sees the pointer over that row but at another screen height.
    void moveTo(int position, std::optional<int> screenY = std::nullopt);
    void release(int position);
    void fill(const QStringList& rows);
    void fillNumbered(int count);
    // Whether the whole row is inside the list's visible part.
    bool inView(int position) const;
    // An empty file in the fixture's folder, and the drag data that names it.
    QString makeFile(const QString& name) const;
    // Sets URLs only, with no text, which is the form of drag data the drop tests expect to be
    // accepted.
    static void offerFile(QMimeData& data, const QString& path)
    {
        data.setUrls({QUrl::fromLocalFile(path)});
    }
    // Mouse events and pixel grabs go to the viewport, which is the widget an item view paints
    // rows on and takes mouse input through.
    QWidget* viewport() const { return f->form->listView().viewport(); }

    // Replaced in init and reset in cleanup; tests reach the form, settings, dialogs and program
    // folder only through it.
    std::unique_ptr<FormFixture> f;
};

void TstFileListView::init()
{
    f = std::make_unique<FormFixture>();
    f->shown();
}

QString TstFileListView::makeFile(const QString& name) const
{
    const QString path = f->dir.filePath(name);
    QFile file(path);
    // The file is left empty and is closed when the QFile goes out of scope; a failed open aborts
    // the whole test run rather than one case.
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot make %s", qPrintable(path));
    return path;
}

void TstFileListView::fill(const QStringList& rows)
{
    for (const QString& row : rows)
        f->form->fileList().append(row);
}

void TstFileListView::fillNumbered(int count)
{
    for (int i = 1; i <= count; ++i)
        f->form->fileList().append(QStringLiteral("row %1").arg(i));
}

bool TstFileListView::inView(int position) const
{
    const QRect row = f->form->listView().visualRect(f->form->fileList().index(position - 1));
    // An out-of-range position gives an invalid index, whose rectangle is empty, so such a row
    // never counts as in view; a partly visible row fails the containment check too.
    return !row.isEmpty() && viewport()->rect().contains(row);
}

QPoint TstFileListView::rowCentre(int position) const
{
    FileListView& view = f->form->listView();
    return view.visualRect(f->form->fileList().index(position - 1)).center();
}

void TstFileListView::press(int position)
{
    QTest::mousePress(viewport(), Qt::LeftButton, {}, rowCentre(position));
}

void TstFileListView::moveTo(int position, std::optional<int> screenY)
{
    const QPoint local = rowCentre(position);
    // The global point is derived from the local one so that, without screenY, both describe the
    // same spot.
    QPoint global = viewport()->mapToGlobal(local);
    if (screenY)
        global.setY(*screenY);
    // Built by hand so the move can report the left button as held while no button changes state,
    // which is how a drag looks to the view, and so it can carry any global Y.
    QMouseEvent move(QEvent::MouseMove, local, global, Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(viewport(), &move);
}

void TstFileListView::release(int position)
{
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, rowCentre(position));
}

void TstFileListView::removal_data()
{
    // Each row names the action, whether the form is set busy first, and the rows expected
    // afterwards; row 2 ("b") is selected before the action.
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<QStringList>("remaining");

    const QStringList all{"a", "b", "c"};
    QTest::newRow("Delete") << "Delete" << false << QStringList({"a", "c"});
    // Every removal path is refused while the pointer is busy, so the list keeps all three rows.
    QTest::newRow("Delete while busy") << "Delete" << true << all;
    // Only Delete removes by key: Backspace and any other key leave the list as it is.
    QTest::newRow("Backspace") << "Backspace" << false << all;
    QTest::newRow("other key") << "X" << false << all;
    QTest::newRow("double-click") << "double-click" << false << QStringList({"a", "c"});
    QTest::newRow("double-click while busy") << "double-click" << true << all;
    QTest::newRow("Clear List") << "Clear List" << false << QStringList();
    QTest::newRow("Clear List while busy") << "Clear List" << true << all;
}

void TstFileListView::removal()
{
    QFETCH(QString, action);
    QFETCH(bool, busy);
    QFETCH(QStringList, remaining);

    fill({"a", "b", "c"});
    FileListView& view = f->form->listView();
    // Positions are 1-based, so this selects "b".
    view.selectRow(2);
    if (busy)
        f->form->setMousePointer(MousePointer::Busy);

    if (action == QLatin1String("Delete"))
        QTest::keyClick(&view, Qt::Key_Delete);
    else if (action == QLatin1String("Backspace"))
        QTest::keyClick(&view, Qt::Key_Backspace);
    else if (action == QLatin1String("X"))
        QTest::keyClick(&view, Qt::Key_X);
    else if (action == QLatin1String("double-click"))
        QTest::mouseDClick(viewport(), Qt::LeftButton, {}, rowCentre(2));
    else
        QTest::mouseClick(f->control("PushButton7"), Qt::LeftButton);

    QCOMPARE(f->form->fileList().rows(), remaining);
    // Removal and its refusal are both silent: no dialog appears in any row.
    QVERIFY(f->dialogs.shown.isEmpty());
}

// Delete, a double-click at a point with no row under it, and Clear List on an empty list all
// leave it empty without any dialog.
void TstFileListView::removalOnAnEmptyList()
{
    FileListView& view = f->form->listView();
    QTest::keyClick(&view, Qt::Key_Delete);
    QTest::mouseDClick(viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseClick(f->control("PushButton7"), Qt::LeftButton);
    QCOMPARE(f->form->fileList().count(), 0);
    QVERIFY(f->dialogs.shown.isEmpty());
}

void TstFileListView::keysKeepTheCurrentRowInView_data()
{
    QTest::addColumn<QList<int>>("keys"); // Qt key codes pressed after clicking row 1
    QTest::addColumn<int>("selected");    // 0: somewhere past the first page

    using Keys = QList<int>;
    // With 200 rows every case must scroll to keep the selection whole in view.
    QTest::newRow("End") << Keys{Qt::Key_End} << 200;
    QTest::newRow("End, Home") << Keys{Qt::Key_End, Qt::Key_Home} << 1;
    QTest::newRow("End, Up") << Keys{Qt::Key_End, Qt::Key_Up} << 199;
    QTest::newRow("Page Down twice") << Keys{Qt::Key_PageDown, Qt::Key_PageDown} << 0;
    QTest::newRow("End, Page Up") << Keys{Qt::Key_End, Qt::Key_PageUp} << 0;
    // Thirty Down presses from row 1 step one row each and end on row 31, past the first page.
    QTest::newRow("Down past the page") << Keys(30, Qt::Key_Down) << 31;
}

// The list scrolls with the keyboard so that the selected row is always the one
// the user sees.
void TstFileListView::keysKeepTheCurrentRowInView()
{
    QFETCH(QList<int>, keys);
    QFETCH(int, selected);

    fillNumbered(200);
    FileListView& view = f->form->listView();
    // Clicking row 1 first gives the keys a known starting row.
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, rowCentre(1));
    QCOMPARE(view.selectedRow(), 1);
    for (int key : keys)
        QTest::keyClick(&view, Qt::Key(key));

    const std::optional<int> row = view.selectedRow();
    QVERIFY(row);
    if (selected)
        QCOMPARE(*row, selected);
    else
        QVERIFY(*row > 1 && *row < 200);
    QVERIFY2(inView(*row), qPrintable(QStringLiteral("row %1 is out of view").arg(*row)));
}

void TstFileListView::deleteRemovesTheRowInView()
{
    fillNumbered(200);
    FileListView& view = f->form->listView();
    // End then Home scrolls to the bottom and back, so the two Page Down presses start from the
    // top with the view already moved once.
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, rowCentre(1));
    QTest::keyClick(&view, Qt::Key_End);
    QTest::keyClick(&view, Qt::Key_Home);
    QTest::keyClick(&view, Qt::Key_PageDown);
    QTest::keyClick(&view, Qt::Key_PageDown);
    // The selection must exist here; the row it names is the one the user sees.
    const int seen = *view.selectedRow();
    QVERIFY(seen > 1 && inView(seen));
    const QString removed = f->form->fileList().rowText(seen);

    // A Delete of a row in view removes it at once and the rows below close up: the row before
    // keeps its text and position seen now holds the text of row seen + 1.
    QTest::keyClick(&view, Qt::Key_Delete);
    QCOMPARE(f->form->fileList().count(), 199);
    QVERIFY(!f->form->fileList().rows().contains(removed));
    QCOMPARE(f->form->fileList().rowText(seen - 1), QStringLiteral("row %1").arg(seen - 1));
    QCOMPARE(f->form->fileList().rowText(seen), QStringLiteral("row %1").arg(seen + 1));

    // After the first Delete, "row 200" is at position 199; End selects it and Delete removes it,
    // so 198 rows remain and the last is "row 199".
    QTest::keyClick(&view, Qt::Key_End);
    QTest::keyClick(&view, Qt::Key_Delete);
    QCOMPARE(f->form->fileList().count(), 198);
    QCOMPARE(f->form->fileList().rowText(198), QStringLiteral("row 199"));
}

// Scrolled away with the scroll bar or the wheel, the selection is shown again
// instead of being removed unseen; a second Delete removes it.
void TstFileListView::deleteBringsASelectionScrolledAwayBack()
{
    fillNumbered(200);
    FileListView& view = f->form->listView();
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, rowCentre(2));
    // Moving the scroll bar scrolls without changing the selection, so row 2 stays selected while
    // out of view.
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    QVERIFY(!inView(2));

    QTest::keyClick(&view, Qt::Key_Delete);
    // The first Delete only scrolls row 2 back into view and removes nothing.
    QCOMPARE(f->form->fileList().count(), 200);
    QVERIFY(inView(2));
    QTest::keyClick(&view, Qt::Key_Delete);
    QCOMPARE(f->form->fileList().count(), 199);
    // The second Delete removes row 2, so "row 3" moves up into position 2.
    QCOMPARE(f->form->fileList().rowText(2), QStringLiteral("row 3"));
}

void TstFileListView::emptyListShowsItHasTheFocus()
{
    FileListView& view = f->form->listView();
    // The focus frame is looked for as any pixel of the palette's highlight colour on the
    // viewport's second pixel row; the list is empty, so no row can paint that colour there.
    const QColor frame = view.palette().color(QPalette::Highlight);
    const auto framed = [&] {
        const QImage shot = viewport()->grab().toImage();
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixelColor(x, 1) == frame)
                return true;
        return false;
    };
    // Moving focus to another control first makes the list start unfocused, since the form gives
    // the list the focus when shown.
    f->control("PushButton1")->setFocus();
    QVERIFY(!framed());
    view.setFocus();
    QVERIFY(view.hasFocus());
    QVERIFY(framed());
}

void TstFileListView::dragExchangesTexts_data()
{
    QTest::addColumn<QStringList>("rows");
    // Each row gives the starting texts, the path, the texts after the release, and the row
    // expected to be selected and dragged at the end.
    QTest::addColumn<QList<int>>("path"); // pressed row, then each row moved over
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("selected");

    // The pressed row's text is exchanged with the row moved over: "a" at 1 and "d" at 4 swap and
    // the drag continues from row 4.
    QTest::newRow("jump from 1 to 4")
        << QStringList({"a", "b", "c", "d", "e"}) << QList<int>({1, 4})
        << QStringList({"d", "b", "c", "a", "e"}) << 4;
    // Moving from 1 to 2 gives b,a,c,d, then from 2 to 3 gives b,c,a,d, so the dragged text
    // travels one row per step and ends at row 3.
    QTest::newRow("step by step carries the text down")
        << QStringList({"a", "b", "c", "d"}) << QList<int>({1, 2, 3})
        << QStringList({"b", "c", "a", "d"}) << 3;
    QTest::newRow("upwards") << QStringList({"a", "b", "c", "d"}) << QList<int>({4, 2})
                             << QStringList({"a", "d", "c", "b"}) << 2;
    // No exchange happens between rows of equal text, so the drag stays on row 1.
    QTest::newRow("equal texts never exchange")
        << QStringList({"same", "b", "same"}) << QList<int>({1, 3})
        << QStringList({"same", "b", "same"}) << 1;
    // Moving over the row already being dragged changes nothing.
    QTest::newRow("moving over the pressed row")
        << QStringList({"a", "b"}) << QList<int>({2, 2}) << QStringList({"a", "b"}) << 2;
}

void TstFileListView::dragExchangesTexts()
{
    QFETCH(QStringList, rows);
    QFETCH(QList<int>, path);
    QFETCH(QStringList, after);
    QFETCH(int, selected);

    fill(rows);
    FileListView& view = f->form->listView();
    press(path.first());
    // A press alone starts a row drag on the pressed row, before any move.
    QVERIFY(view.rowDragActive());
    QCOMPARE(view.draggedRow(), path.first());
    for (qsizetype i = 1; i < path.size(); ++i)
        moveTo(path.at(i));
    // The release comes at the last row of the path, where the dragged text now is.
    release(path.last());

    QCOMPARE(f->form->fileList().rows(), after);
    QCOMPARE(view.selectedRow(), selected);
    // After the release the view still names the row the drag ended on, while rowDragActive
    // reports the drag is over.
    QCOMPARE(view.draggedRow(), selected);
    QVERIFY(!view.rowDragActive());
    // The drag pointer is replaced by the arrow on release.
    QCOMPARE(viewport()->cursor().shape(), Qt::ArrowCursor);
}

void TstFileListView::deleteAfterDragRemovesTheReceivingRow()
{
    fill({"a", "b", "c"});
    // Dragging "a" from row 1 to row 3 gives c,b,a with row 3 selected, so Delete removes "a" and
    // leaves c,b.
    press(1);
    moveTo(3);
    release(3);
    QTest::keyClick(&f->form->listView(), Qt::Key_Delete);
    QCOMPARE(f->form->fileList().rows(), QStringList({"c", "b"}));
}

void TstFileListView::dragScrollsByScreenRow_data()
{
    // screenY is the global Y of the single move; scrolledBy is the expected change in the first
    // visible row.
    QTest::addColumn<int>("screenY");
    QTest::addColumn<bool>("downwards"); // drag down to the last visible row, else up to the first
    QTest::addColumn<int>("scrolledBy");

    // An upward drag onto the top visible row scrolls one row up only when the pointer's screen Y
    // is below 305; at 305 it does not.
    QTest::newRow("up, above 305") << 304 << false << -1;
    QTest::newRow("up, at 305") << 305 << false << 0;
    // A downward drag onto the last visible row scrolls one row down only from screen Y 365 on.
    QTest::newRow("down, at 364") << 364 << true << 0;
    QTest::newRow("down, at 365") << 365 << true << 1;
    // A screen Y in the other direction's range never scrolls: a downward drag near the top or an
    // upward one near the bottom leaves the view still.
    QTest::newRow("down, above 305") << 100 << true << 0;
    QTest::newRow("up, from 365 on") << 400 << false << 0;
}

// The list scrolls one row at an exchange near the top or the bottom of the screen,
// whichever way the row is dragged; screen rows, not list rows, decide.
void TstFileListView::dragScrollsByScreenRow()
{
    QFETCH(int, screenY);
    QFETCH(bool, downwards);
    QFETCH(int, scrolledBy);

    QStringList rows;
    for (int i = 1; i <= 40; ++i)
        rows.append(QStringLiteral("row %1").arg(i));
    fill(rows);
    FileListView& view = f->form->listView();
    // Starting with row 20 at the top leaves rows both above and below the visible part, so either
    // direction can scroll.
    view.scrollTo(f->form->fileList().index(19), QAbstractItemView::PositionAtTop);
    // Reads the 1-based number of the row under a point just inside the viewport's top-left
    // corner.
    const auto firstVisible = [&] { return view.indexAt(QPoint(2, 2)).row() + 1; };
    const int top = firstVisible();
    int bottom = top; // the last row shown whole
    // index(bottom) is the 0-based index of the row after bottom, so the loop advances while that
    // next row ends above the viewport's lower edge and stops with bottom the last row shown
    // whole.
    while (view.visualRect(f->form->fileList().index(bottom)).bottom() < viewport()->height())
        ++bottom;
    // At least three rows between top and bottom keep the pressed row and its target distinct from
    // each other at both edges.
    QVERIFY(bottom > top + 2);

    if (downwards) {
        press(bottom - 1);
        // The drag moves one row, from next to the edge onto the edge row, with only the screen
        // height taken from the data.
        moveTo(bottom, screenY);
    } else {
        press(top + 1);
        moveTo(top, screenY);
    }
    release(downwards ? bottom : top);
    QCOMPARE(firstVisible() - top, scrolledBy);
}

void TstFileListView::dragPointerFromTheProgramFolder()
{
    fill({"a", "b"});
    // No drag.ico in the program folder: the drag still works, with Qt's move pointer.
    press(1);
    QCOMPARE(viewport()->cursor().shape(), Qt::DragMoveCursor);
    moveTo(2);
    release(2);
    QCOMPARE(f->form->fileList().rows(), QStringList({"b", "a"}));

    const QString shipped =
        qEnvironmentVariable("PADWELL_SOURCE_DIR") + QStringLiteral("/src/app/resources/drag.ico");
    // The copy must succeed for the next press to find the icon; the fixture's program folder is
    // new for each test, so no earlier copy is in the way.
    QVERIFY(QFile::copy(shipped, f->programFolder + QStringLiteral("/drag.ico")));
    // The icon copied after the first drag is used at this next press.
    press(1);
    QCOMPARE(viewport()->cursor().shape(), Qt::BitmapCursor);
    // The bitmap pointer takes its hot spot at (16, 16).
    QCOMPARE(viewport()->cursor().hotSpot(), QPoint(16, 16));
    release(1);
    QCOMPARE(viewport()->cursor().shape(), Qt::ArrowCursor);
}

void TstFileListView::dropAcceptsOnlyFileLists()
{
    // Drag events are sent straight to the viewport at its centre, without a real drag source.
    const QPoint pos = viewport()->rect().center();
    QMimeData text;
    text.setText(QStringLiteral("/not/a/file/list.xlsx"));
    QDragEnterEvent refused(pos, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport(), &refused);
    // Data holding only text, even text that looks like a path, is refused at drag enter.
    QVERIFY(!refused.isAccepted());

    const QString dropped = makeFile(QStringLiteral("dropped book.xlsx"));
    QMimeData files;
    offerFile(files, dropped);
    QDragEnterEvent enter(pos, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(pos), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport(), &drop);
    // Drag data naming an existing file is accepted both on enter and on drop.
    QVERIFY(drop.isAccepted());
    // The dropped path is appended exactly as given, as the only row.
    QCOMPARE(f->form->fileList().rows(), QStringList({dropped}));
}

void TstFileListView::dropNeverReportsMove_data()
{
    // offered is what the source allows and taken the action expected back at every stage.
    QTest::addColumn<Qt::DropActions>("offered");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<Qt::DropAction>("taken"); // IgnoreAction: the drop is refused

    // Shift makes the platform propose Move, Ctrl+Shift Link.
    QTest::newRow("move proposed, copy offered")
        << (Qt::CopyAction | Qt::MoveAction) << Qt::KeyboardModifiers(Qt::ShiftModifier)
        << Qt::CopyAction;
    QTest::newRow("move proposed, link offered")
        << (Qt::MoveAction | Qt::LinkAction) << Qt::KeyboardModifiers(Qt::ShiftModifier)
        << Qt::LinkAction;
    QTest::newRow("link proposed, copy offered")
        << (Qt::CopyAction | Qt::LinkAction)
        << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier) << Qt::CopyAction;
    QTest::newRow("copy only") << Qt::DropActions(Qt::CopyAction)
                               << Qt::KeyboardModifiers(Qt::NoModifier) << Qt::CopyAction;
    // With only Move offered there is no action the list will take, so the drag is refused
    // outright.
    QTest::newRow("move only") << Qt::DropActions(Qt::MoveAction)
                               << Qt::KeyboardModifiers(Qt::ShiftModifier) << Qt::IgnoreAction;
}

// The list only reads the dropped paths; a source told they were moved may delete them.
void TstFileListView::dropNeverReportsMove()
{
    QFETCH(Qt::DropActions, offered);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(Qt::DropAction, taken);
    // A case is expected to be accepted whenever the data names a taken action.
    const bool accepted = taken != Qt::IgnoreAction;

    const QString dropped = makeFile(QStringLiteral("kept.xlsx"));
    QMimeData files;
    offerFile(files, dropped);
    const QPoint pos = viewport()->rect().center();

    // Drag enter, drag move and drop are each checked for the same acceptance and the same action,
    // so no stage ever answers Move.
    QDragEnterEvent enter(pos, offered, &files, Qt::LeftButton, modifiers);
    QApplication::sendEvent(viewport(), &enter);
    QCOMPARE(enter.isAccepted(), accepted);
    if (accepted)
        QCOMPARE(enter.dropAction(), taken);

    QDragMoveEvent move(pos, offered, &files, Qt::LeftButton, modifiers);
    QApplication::sendEvent(viewport(), &move);
    QCOMPARE(move.isAccepted(), accepted);
    if (accepted)
        QCOMPARE(move.dropAction(), taken);

    QDropEvent drop(QPointF(pos), offered, &files, Qt::LeftButton, modifiers);
    QApplication::sendEvent(viewport(), &drop);
    QCOMPARE(drop.isAccepted(), accepted);
    if (accepted)
        QCOMPARE(drop.dropAction(), taken);
    // The path is added only when the drop was accepted; a refused drop leaves the list empty.
    QCOMPARE(f->form->fileList().rows(), accepted ? QStringList({dropped}) : QStringList());
}

QTEST_MAIN(TstFileListView)
#include "tst_filelistview.moc"
