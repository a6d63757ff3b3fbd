// The memory budget of padwell-cli's jobs: workbooks run side by side only while
// the sum of their limits fits.

#include "cli/memorybudget.h"

#include <QTest>

#include <thread>

using padwell::cli::MemoryBudget;

class TestMemoryBudget : public QObject
{
    Q_OBJECT

private slots:
    void fits_data()
    {
        QTest::addColumn<qint64>("budget");
        QTest::addColumn<QList<qint64>>("running");
        QTest::addColumn<qint64>("next");
        QTest::addColumn<bool>("fits");
        QTest::newRow("first one, within") << qint64(100) << QList<qint64>{} << qint64(60) << true;
        QTest::newRow("alone always runs") << qint64(100) << QList<qint64>{} << qint64(500) << true;
        QTest::newRow("beside one, within")
            << qint64(100) << QList<qint64>{40} << qint64(60) << true;
        QTest::newRow("beside one, over")
            << qint64(100) << QList<qint64>{60} << qint64(60) << false;
        QTest::newRow("beside two, over")
            << qint64(100) << QList<qint64>{30, 30} << qint64(41) << false;
        QTest::newRow("no budget") << qint64(0) << QList<qint64>{60, 60} << qint64(60) << true;
    }

    void fits()
    {
        QFETCH(qint64, budget);
        QFETCH(QList<qint64>, running);
        QFETCH(qint64, next);
        QFETCH(bool, fits);
        MemoryBudget memory(budget);
        for (qint64 limit : running)
            memory.acquire(limit);
        QCOMPARE(memory.fits(next), fits);
    }

    // One that does not fit runs once the others are done.
    void waitingOneRunsWhenRoomIsFreed()
    {
        MemoryBudget memory(100);
        QVERIFY(!memory.acquire(70));
        std::thread second([&] { memory.acquire(70); });
        memory.release(70);
        second.join();
        QVERIFY(!memory.fits(70));
        memory.release(70);
        QVERIFY(memory.fits(100));
    }

    void machineFreeIsKnownHere() { QVERIFY(MemoryBudget::machineFree() > 0); }
};

QTEST_GUILESS_MAIN(TestMemoryBudget)
#include "tst_memorybudget.moc"
