#include "blockaddress.h"

#include <QItemSelection>
#include <QStandardItemModel>
#include <QTest>

using namespace padwell;
using namespace padwell::builtin;

Q_DECLARE_METATYPE(QList<padwell::CellArea>)

class TestWindowBlockAddress : public QObject {
    Q_OBJECT
private slots:
    void formatAndParse_data();
    void formatAndParse();
    void parseAccepts_data();
    void parseAccepts();
    void parseRefuses_data();
    void parseRefuses();
    void selectionPiecesJoin();
};

void TestWindowBlockAddress::formatAndParse_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QList<CellArea>>("areas");
    QTest::addColumn<QString>("text");
    QTest::newRow("two areas") << "Sheet1" << QList<CellArea>{{1, 1, 3, 1}, {5, 3, 6, 4}} << "Sheet1!A1:A3,C5:D6";
    QTest::newRow("one cell") << "Data" << QList<CellArea>{{2, 2, 2, 2}} << "Data!B2";
    QTest::newRow("space in name") << "Q1 Sales" << QList<CellArea>{{1, 27, 2, 28}} << "'Q1 Sales'!AA1:AB2";
    QTest::newRow("quote in name") << "It's" << QList<CellArea>{{1, 1, 1, 1}} << "'It''s'!A1";
    QTest::newRow("name like a cell") << "A1" << QList<CellArea>{{1, 1, 1, 1}} << "'A1'!A1";
    QTest::newRow("comma in name") << "a,b" << QList<CellArea>{{1, 1, 1, 1}, {3, 3, 3, 3}} << "'a,b'!A1,C3";
}

void TestWindowBlockAddress::formatAndParse()
{
    QFETCH(QString, sheet);
    QFETCH(QList<CellArea>, areas);
    QFETCH(QString, text);
    QCOMPARE(BlockAddress::format(sheet, areas), text);
    const auto parsed = BlockAddress::parse(text);
    QVERIFY(parsed);
    QCOMPARE(parsed->sheetName, sheet);
    QCOMPARE(parsed->areas, areas);
}

void TestWindowBlockAddress::parseAccepts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QList<CellArea>>("areas");
    QTest::newRow("no sheet") << "a1:a3, c5:d6" << "" << QList<CellArea>{{1, 1, 3, 1}, {5, 3, 6, 4}};
    QTest::newRow("dollars") << "$B$2:$C$4" << "" << QList<CellArea>{{2, 2, 4, 3}};
    QTest::newRow("corners reversed") << "C4:B2" << "" << QList<CellArea>{{2, 2, 4, 3}};
    QTest::newRow("sheet per area") << "Sheet2!A1,Sheet2!B2" << "Sheet2" << QList<CellArea>{{1, 1, 1, 1}, {2, 2, 2, 2}};
}

void TestWindowBlockAddress::parseAccepts()
{
    QFETCH(QString, text);
    QFETCH(QString, sheet);
    QFETCH(QList<CellArea>, areas);
    const auto parsed = BlockAddress::parse(text);
    QVERIFY(parsed);
    QCOMPARE(parsed->sheetName, sheet);
    QCOMPARE(parsed->areas, areas);
}

void TestWindowBlockAddress::parseRefuses_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("words") << "hello";
    QTest::newRow("two sheets") << "Sheet1!A1,Sheet2!B2";
    QTest::newRow("row zero") << "A0";
    QTest::newRow("beyond the last row") << "A1048577";
    QTest::newRow("beyond the last column") << "XFE1";
    QTest::newRow("dangling colon") << "A1:";
    QTest::newRow("empty area") << "A1,,B2";
    QTest::newRow("unclosed quote") << "'Sheet1!A1";
}

void TestWindowBlockAddress::parseRefuses()
{
    QFETCH(QString, text);
    QVERIFY(!BlockAddress::parse(text));
}

// A selection model may keep one rectangle as several pieces (after a row of it was
// deselected and selected again); the block has the rectangle.
void TestWindowBlockAddress::selectionPiecesJoin()
{
    QStandardItemModel model(10, 10);
    QItemSelection selection;
    selection.select(model.index(0, 0), model.index(1, 0));
    selection.select(model.index(4, 2), model.index(5, 3));
    selection.select(model.index(2, 0), model.index(2, 0));
    selection.select(model.index(4, 2), model.index(4, 2));  // inside the second
    QCOMPARE(BlockAddress::areasFromSelection(selection), (QList<CellArea>{{1, 1, 3, 1}, {5, 3, 6, 4}}));
}

QTEST_MAIN(TestWindowBlockAddress)
#include "tst_windowblockaddress.moc"
