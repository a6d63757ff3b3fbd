// padwell-cli's progress bar, as a terminal shows it.

#include "cli/progressdisplay.h"

#include <QTest>

#include <optional>

using padwell::cli::ProgressDisplay;

class TstProgressDisplay : public QObject
{
    Q_OBJECT

private slots:
    void barLine_data()
    {
        QTest::addColumn<int>("done");
        QTest::addColumn<int>("total");
        QTest::addColumn<double>("cellsPerSecond");
        QTest::addColumn<double>("secondsLeft"); // negative: not known yet
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("expected");

        QTest::newRow("start, time left unknown")
            << 0 << 4 << 0.0 << -1.0 << 80
            << "[........................................] 0/4 workbooks  0 cells/s  --:-- left";
        QTest::newRow("half way")
            << 2 << 4 << 12345.4 << 61.2 << 80
            << "[##################..................] 2/4 workbooks  12,345 cells/s  1:02 left";
        QTest::newRow("hours")
            << 1 << 3 << 10.0 << 7322.0 << 72
            << "[#########....................] 1/3 workbooks  10 cells/s  2:02:02 left";
        QTest::newRow("wide terminal: the bar stops growing")
            << 3 << 3 << 1.0 << 0.0 << 200
            << "[##################################################] 3/3 workbooks  1 cells/s  "
               "0:00 left";
        QTest::newRow("narrow terminal: counts only")
            << 1 << 2 << 5.0 << 3.0 << 40 << "1/2 workbooks  5 cells/s  0:03 left";
        QTest::newRow("very narrow terminal: cut to fit")
            << 1 << 2 << 5.0 << 3.0 << 11 << "1/2 workbo";
    }

    void barLine()
    {
        QFETCH(int, done);
        QFETCH(int, total);
        QFETCH(double, cellsPerSecond);
        QFETCH(double, secondsLeft);
        QFETCH(int, width);
        QFETCH(QString, expected);

        const std::optional<double> left =
            secondsLeft < 0 ? std::nullopt : std::optional<double>(secondsLeft);
        const QString line = ProgressDisplay::barLine(done, total, cellsPerSecond, left, width);
        QCOMPARE(line, expected);
        QVERIFY(line.size() < width);
    }
};

QTEST_APPLESS_MAIN(TstProgressDisplay)
#include "tst_progressdisplay.moc"
