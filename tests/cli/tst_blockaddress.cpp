#include "blockaddress.h"

#include <QTest>

using padwell::CellArea;
using padwell::cli::BlockAddress;
using padwell::cli::ParseBlockAddress;

Q_DECLARE_METATYPE(std::optional<BlockAddress>)

class TstBlockAddress : public QObject {
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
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
    QTest::newRow("areas") << "Sheet1!A1:A3,C5:D6"
                           << block("Sheet1", {{1, 1, 3, 1}, {5, 3, 6, 4}});
    QTest::newRow("corners in any order") << "Data!D6:C5" << block("Data", {{5, 3, 6, 4}});
    QTest::newRow("absolute") << "Sheet1!$A$1:$B$2" << block("Sheet1", {{1, 1, 2, 2}});
    QTest::newRow("quoted name") << "'My Sheet'!A1" << block("My Sheet", {{1, 1, 1, 1}});
    QTest::newRow("quote in name") << "'Bob''s, Inc'!C2,D4"
                                   << block("Bob's, Inc", {{2, 3, 2, 3}, {4, 4, 4, 4}});
    QTest::newRow("sheet repeated") << "Sheet1!A1,sheet1!B2"
                                    << block("Sheet1", {{1, 1, 1, 1}, {2, 2, 2, 2}});
    QTest::newRow("no sheet") << "A1:B2" << block(QString(), {{1, 1, 2, 2}});
    QTest::newRow("last cell") << "XFD1048576" << block(QString(), {{1048576, 16384, 1048576, 16384}});

    QTest::newRow("two sheets") << "Sheet1!A1,Sheet2!B2" << none;
    QTest::newRow("beyond last row") << "Sheet1!A1048577" << none;
    QTest::newRow("beyond last column") << "XFE1" << none;
    QTest::newRow("row zero") << "A0" << none;
    QTest::newRow("whole column") << "A:A" << none;
    QTest::newRow("open quote") << "'My Sheet!A1" << none;
    QTest::newRow("empty sheet name") << "!A1" << none;
    QTest::newRow("three corners") << "A1:B2:C3" << none;
    QTest::newRow("empty area") << "A1,,B2" << none;
    QTest::newRow("scope word") << "sheet" << none;
}

void TstBlockAddress::parse()
{
    QFETCH(QString, text);
    QFETCH(std::optional<BlockAddress>, expected);
    const std::optional<BlockAddress> parsed = ParseBlockAddress(text);
    QCOMPARE(parsed.has_value(), expected.has_value());
    if (expected) {
        QCOMPARE(parsed->sheetName, expected->sheetName);
        QCOMPARE(parsed->areas, expected->areas);
    }
}

QTEST_APPLESS_MAIN(TstBlockAddress)
#include "tst_blockaddress.moc"
