#include "formfixture.h"

#include <QApplication>
#include <QTimer>

using namespace padwell;
using namespace padwell::test;

// How the program ends: closing the main window ends it, unless windows of
// spreadsheet instances are still open; then it ends when the last of them closes.
// Each case runs the real event loop; a guard timer ends a loop that would not end.
class TstLastWindow : public QObject {
    Q_OBJECT
private slots:
    void closingTheMainWindowEndsTheProgram();
    void instanceWindowsOutliveTheMainWindow();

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
    QWidget neverShown;  // a hidden window does not keep the program alive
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

QTEST_MAIN(TstLastWindow)
#include "tst_lastwindow.moc"
