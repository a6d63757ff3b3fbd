#include "sheets/calc/sheetband.h"

#include <QTest>

using padwell::CellArea;
using padwell::cellKey;
using padwell::calc::FormatMap;

Q_DECLARE_METATYPE(CellArea)

class TestFormatMap : public QObject
{
    Q_OBJECT
private slots:
    void bandKeysAreTheCellsKeys_data();
    void bandKeysAreTheCellsKeys();
};

void TestFormatMap::bandKeysAreTheCellsKeys_data()
{
    QTest::addColumn<CellArea>("band");

    QTest::newRow("inside every area") << CellArea{3, 2, 6, 4};
    QTest::newRow("across the edges of areas") << CellArea{1, 1, 12, 8};
    QTest::newRow("one cell") << CellArea{5, 3, 5, 3};
    QTest::newRow("beyond every area but the whole column") << CellArea{200, 1, 210, 9};
}

// A band's keys, read in one pass over the map, must be what keyAt gives each of its
// cells: where areas overlap, where a band crosses an area's edge, and where a format
// was set since the map was read.
void TestFormatMap::bandKeysAreTheCellsKeys()
{
    QFETCH(CellArea, band);
    FormatMap map;
    map.parts = {{10, {{2, 2, 4, 3}, {1, 7, 1048576, 7}}}, // a block, and all of column G
                 {20, {{3, 3, 8, 5}}},                     // overlapping the block at C3:C4
                 {30, {{5, 1, 5, 8}}}};
    map.changed.insert(cellKey(4, 4), 40);
    map.changed.insert(cellKey(205, 2), 50);
    map.changed.insert(cellKey(2, 2), 60); // out of walk order
    const std::vector<sal_Int32> keys = map.keysIn(band);
    QCOMPARE(keys.size(), size_t(band.cellCount()));
    for (int row = band.top; row <= band.bottom; ++row)
        for (int column = band.left; column <= band.right; ++column)
            QCOMPARE(keys[size_t(row - band.top) * band.columnCount() + (column - band.left)],
                     map.keyAt(row, column));
}

QTEST_APPLESS_MAIN(TestFormatMap)
#include "tst_formatmap.moc"
