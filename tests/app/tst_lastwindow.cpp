#include "formfixture.h"

#include "app/filelistview.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

using namespace padwell;
using namespace padwell::test;

// How the program ends: closing the main window ends it, unless windows of
// spreadsheet instances are still open; then it ends when the last of them closes.
// Each case runs the real event loop; a guard timer ends a loop that would not end.
class TstLastWindow : public QObject
{
    Q_OBJECT
private slots:
    void closingTheMainWindowEndsTheProgram();
    void instanceWindowsOutliveTheMainWindow();
    void closingDuringAFolderScanStopsIt_data();
    void closingDuringAFolderScanStopsIt();

private:
    static int runLoop(bool& timedOut);
};

int TstLastWindow::runLoop(bool& timedOut)
{
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, qApp, [&] {
        timedOut = true;
        QCoreApplication::exit(1);
    });
    guard.start(10000);
    return QApplication::exec();
}

void TstLastWindow::closingTheMainWindowEndsTheProgram()
{
    FormFixture f;
    Form1& form = f.shown();
    QWidget neverShown; // a hidden window does not keep the program alive
    Q_UNUSED(neverShown);

    QTimer::singleShot(0, &form, [&] { form.close(); });
    bool timedOut = false;
    QCOMPARE(runLoop(timedOut), 0);
    QVERIFY(!timedOut);
}

void TstLastWindow::instanceWindowsOutliveTheMainWindow()
{
    FormFixture f;
    Form1& form = f.shown();
    QWidget instanceWindow;
    instanceWindow.setWindowTitle(QStringLiteral("Book1.xlsx"));
    instanceWindow.show();

    bool runningAfterMainWindowClosed = false;
    QTimer::singleShot(0, &form, [&] {
        form.close();
        QTimer::singleShot(200, &instanceWindow, [&] {
            runningAfterMainWindowClosed = true;
            instanceWindow.close();
        });
    });
    bool timedOut = false;
    QCOMPARE(runLoop(timedOut), 0);
    QVERIFY(!timedOut);
    QVERIFY(runningAfterMainWindowClosed);
}

void TstLastWindow::closingDuringAFolderScanStopsIt_data()
{
    QTest::addColumn<bool>("dropped"); // the folder is dropped on the list, else scanned
    QTest::addColumn<bool>("instanceWindowOpen");
    QTest::newRow("folder scan") << false << false;
    QTest::newRow("dropped folder") << true << false;
    QTest::newRow("folder scan, instance window open") << false << true;
    QTest::newRow("dropped folder, instance window open") << true << true;
}

// The scan hands control to the event loop between passes, and a close may arrive
// there; after it the scan must not go on unseen.
void TstLastWindow::closingDuringAFolderScanStopsIt()
{
    QFETCH(bool, dropped);
    QFETCH(bool, instanceWindowOpen);
    FormFixture f;
    Form1& form = f.shown();
    QWidget instanceWindow;
    if (instanceWindowOpen)
        instanceWindow.show();

    QTemporaryDir tree;
    for (int i = 0; i < 20; ++i) {
        const QString folder = tree.filePath(QStringLiteral("F%1").arg(i));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/below")));
        QFile book(folder + QStringLiteral("/below/book.xlsx"));
        QVERIFY(book.open(QIODevice::WriteOnly));
    }
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(tree.path())});
    f.dialogs.inputs.enqueue(QStringLiteral("xl*"));
    f.dialogs.folders.enqueue(tree.path());

    bool closedDuringScan = false;
    bool scanReturned = false;
    QTimer::singleShot(0, &form, [&] {
        // Runs at the scan's first yield.
        QTimer::singleShot(0, &form, [&] { closedDuringScan = !scanReturned && form.close(); });
        if (dropped) {
            QWidget* viewport = form.listView().viewport();
            const QPoint pos = viewport->rect().center();
            QDragEnterEvent enter(pos, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &enter);
            QDropEvent drop(QPointF(pos), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &drop);
        } else {
            f.control<QPushButton>(QStringLiteral("PushButton5"))->click();
        }
        scanReturned = true;
        if (instanceWindowOpen)
            instanceWindow.close();
    });
    bool timedOut = false;
    QCOMPARE(runLoop(timedOut), 0);
    QVERIFY(!timedOut);
    QVERIFY(scanReturned);
    QVERIFY(closedDuringScan);
    QCOMPARE(form.fileList().rows(), QStringList());
}

QTEST_MAIN(TstLastWindow)
#include "tst_lastwindow.moc"
