#include "engine/blockaddress.h"

#include <QTest>

using padwell::BlockAddress;
using padwell::CellArea;

Q_DECLARE_METATYPE(std::optional<padwell::BlockAddress>)
Q_DECLARE_METATYPE(QList<padwell::CellArea>)

class TstBlockAddress : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void format_data();
    void format();
};

void TstBlockAddress::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<BlockAddress>>("expected");

    auto block = [](QString sheet, QList<CellArea> areas) {
        return std::optional<BlockAddress>(BlockAddress{std::move(sheet), std::move(areas)});
    };
    const std::optional<BlockAddress> none;

    QTest::newRow("one cell") << "Sheet1!B3" << block("Sheet1", {{3, 2, 3, 2}});
    QTest::newRow("areas") << "Sheet1!A1:A3,C5:D6" << block("Sheet1", {{1, 1, 3, 1}, {5, 3, 6, 4}});
    QTest::newRow("corners in any order") << "Data!D6:C5" << block("Data", {{5, 3, 6, 4}});
    QTest::newRow("corners reversed, no sheet") << "C4:B2" << block(QString(), {{2, 2, 4, 3}});
    QTest::newRow("absolute") << "Sheet1!$A$1:$B$2" << block("Sheet1", {{1, 1, 2, 2}});
    QTest::newRow("absolute, no sheet") << "$B$2:$C$4" << block(QString(), {{2, 2, 4, 3}});
    QTest::newRow("mixed") << "A$1:$B2" << block(QString(), {{1, 1, 2, 2}});
    QTest::newRow("quoted name") << "'My Sheet'!A1" << block("My Sheet", {{1, 1, 1, 1}});
    QTest::newRow("plain name with a space") << "My Sheet!A1" << block("My Sheet", {{1, 1, 1, 1}});
    QTest::newRow("quote in name")
        << "'Bob''s, Inc'!C2,D4" << block("Bob's, Inc", {{2, 3, 2, 3}, {4, 4, 4, 4}});
    QTest::newRow("bang in name") << "'a!b'!C3" << block("a!b", {{3, 3, 3, 3}});
    QTest::newRow("sheet per area")
        << "Sheet2!A1,Sheet2!B2" << block("Sheet2", {{1, 1, 1, 1}, {2, 2, 2, 2}});
    QTest::newRow("sheet repeated in another case")
        << "Sheet1!A1,sheet1!B2" << block("Sheet1", {{1, 1, 1, 1}, {2, 2, 2, 2}});
    QTest::newRow("sheet named after the first area")
        << "A1,Sheet1!B2" << block("Sheet1", {{1, 1, 1, 1}, {2, 2, 2, 2}});
    QTest::newRow("sheet named before the second area")
        << "Sheet1!A1,B2" << block("Sheet1", {{1, 1, 1, 1}, {2, 2, 2, 2}});
    QTest::newRow("no sheet, lower case, spaces")
        << " a1:a3, c5 : d6 " << block(QString(), {{1, 1, 3, 1}, {5, 3, 6, 4}});
    QTest::newRow("spaces around the name")
        << " 'My Sheet' ! B2" << block("My Sheet", {{2, 2, 2, 2}});
    QTest::newRow("last cell") << "XFD1048576"
                               << block(QString(), {{1048576, 16384, 1048576, 16384}});

    QTest::newRow("empty") << "" << none;
    QTest::newRow("spaces only") << "   " << none;
    QTest::newRow("words") << "hello" << none;
    QTest::newRow("scope word") << "sheet" << none;
    QTest::newRow("two sheets") << "Sheet1!A1,Sheet2!B2" << none;
    QTest::newRow("row zero") << "A0" << none;
    QTest::newRow("beyond last row") << "Sheet1!A1048577" << none;
    QTest::newRow("beyond last column") << "XFE1" << none;
    QTest::newRow("whole column") << "A:A" << none;
    QTest::newRow("whole row") << "1:1" << none;
    QTest::newRow("dangling colon") << "A1:" << none;
    QTest::newRow("three corners") << "A1:B2:C3" << none;
    QTest::newRow("empty area") << "A1,,B2" << none;
    QTest::newRow("trailing comma") << "A1," << none;
    QTest::newRow("open quote") << "'My Sheet!A1" << none;
    QTest::newRow("unclosed quote, no bang") << "'Sheet1" << none;
    QTest::newRow("lone quote in quoted name") << "'It's'!A1" << none;
    QTest::newRow("quote in plain name") << "It's!A1" << none;
    QTest::newRow("empty sheet name") << "!A1" << none;
    QTest::newRow("empty quoted sheet name") << "''!A1" << none;
    QTest::newRow("sheet name without cells") << "Sheet1!" << none;
    QTest::newRow("dollar doubled") << "$$A1" << none;
}

void TstBlockAddress::parse()
{
    QFETCH(QString, text);
    QFETCH(std::optional<BlockAddress>, expected);
    const std::optional<BlockAddress> parsed = BlockAddress::parse(text);
    QCOMPARE(parsed.has_value(), expected.has_value());
    if (expected) {
        QCOMPARE(parsed->sheetName, expected->sheetName);
        QCOMPARE(parsed->areas, expected->areas);
    }
}

void TstBlockAddress::format_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QList<CellArea>>("areas");
    QTest::addColumn<QString>("text");
    QTest::newRow("two areas") << "Sheet1" << QList<CellArea>{{1, 1, 3, 1}, {5, 3, 6, 4}}
                               << "Sheet1!A1:A3,C5:D6";
    QTest::newRow("one cell") << "Data" << QList<CellArea>{{2, 2, 2, 2}} << "Data!B2";
    QTest::newRow("space in name")
        << "Q1 Sales" << QList<CellArea>{{1, 27, 2, 28}} << "'Q1 Sales'!AA1:AB2";
    QTest::newRow("quote in name") << "It's" << QList<CellArea>{{1, 1, 1, 1}} << "'It''s'!A1";
    QTest::newRow("name like a cell") << "A1" << QList<CellArea>{{1, 1, 1, 1}} << "'A1'!A1";
    QTest::newRow("name like a cell, lower case")
        << "ab12" << QList<CellArea>{{1, 1, 1, 1}} << "'ab12'!A1";
    QTest::newRow("name starting with a digit")
        << "2024" << QList<CellArea>{{1, 1, 1, 1}} << "'2024'!A1";
    QTest::newRow("comma in name")
        << "a,b" << QList<CellArea>{{1, 1, 1, 1}, {3, 3, 3, 3}} << "'a,b'!A1,C3";
    QTest::newRow("plain word with dot and underscore")
        << "Q1_2024.final" << QList<CellArea>{{4, 26, 4, 26}} << "Q1_2024.final!Z4";
    QTest::newRow("no sheet") << "" << QList<CellArea>{{1, 1, 2, 2}} << "A1:B2";
    QTest::newRow("last cell") << "S" << QList<CellArea>{{1048576, 16384, 1048576, 16384}}
                               << "S!XFD1048576";
    QTest::newRow("no areas") << "Sheet1" << QList<CellArea>{} << "";
}

// What is written reads back as the same block.
void TstBlockAddress::format()
{
    QFETCH(QString, sheet);
    QFETCH(QList<CellArea>, areas);
    QFETCH(QString, text);
    const BlockAddress block{sheet, areas};
    QCOMPARE(block.toString(), text);
    if (areas.isEmpty())
        return;
    const std::optional<BlockAddress> parsed = BlockAddress::parse(text);
    QVERIFY(parsed);
    QCOMPARE(*parsed, block);
}

QTEST_APPLESS_MAIN(TstBlockAddress)
#include "tst_blockaddress.moc"
