#include "sheets/calc/cellkeymap.h"

#include <QHash>
#include <QTest>

using padwell::CellKey;
using padwell::calc::CellKeyMap;

class TestCellKeyMap : public QObject
{
    Q_OBJECT
private slots:
    void answersAsAHashWould_data();
    void answersAsAHashWould();
};

void TestCellKeyMap::answersAsAHashWould_data()
{
    QTest::addColumn<QList<CellKey>>(
        "keys"); // inserted in this order, each with its position as value

    QTest::newRow("walk order") << QList<CellKey>{1, 2, 3, 10, 11, 40};
    QTest::newRow("second area above the first") << QList<CellKey>{10, 11, 12, 1, 2, 3, 13};
    QTest::newRow("backwards") << QList<CellKey>{9, 7, 5, 3, 1};
    QTest::newRow("written again: last, middle and out of order")
        << QList<CellKey>{1, 5, 9, 9, 5, 2, 2, 1, 12};
    QTest::newRow("gap filled after the run") << QList<CellKey>{2, 4, 6, 3, 5, 7};
}

// The sorted list and the hash beside it must answer every key as one map would,
// whatever order the walk writes in.
void TestCellKeyMap::answersAsAHashWould()
{
    QFETCH(QList<CellKey>, keys);
    CellKeyMap<int> map;
    QHash<CellKey, int> expected;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        map.insert(keys.at(i), int(i));
        expected.insert(keys.at(i), int(i));
        for (CellKey key = 0; key <= 42; ++key) {
            const int* found = map.find(key);
            QCOMPARE(found != nullptr, expected.contains(key));
            if (found)
                QCOMPARE(*found, expected.value(key));
        }
    }
}

QTEST_APPLESS_MAIN(TestCellKeyMap)
#include "tst_cellkeymap.moc"
