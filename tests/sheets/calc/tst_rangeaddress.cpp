#include "sheets/calc/rangeaddress.h"

#include <QTest>

using padwell::CellArea;
using padwell::calc::ParsedBlock;
using padwell::calc::ParseRangeAddress;

Q_DECLARE_METATYPE(std::optional<ParsedBlock>)

class TestRangeAddress : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
};

void TestRangeAddress::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<ParsedBlock>>("expected");

    const CellArea a1a3{1, 1, 3, 1};
    const CellArea c5d6{5, 3, 6, 4};
    QTest::newRow("two areas, semicolon") << "$Sheet1.$A$1:$A$3;$Sheet1.$C$5:$D$6"
                                          << std::optional(ParsedBlock{"Sheet1", {a1a3, c5d6}});
    QTest::newRow("comma separator") << "$Sheet1.$A$1:$A$3,$Sheet1.$C$5:$D$6"
                                     << std::optional(ParsedBlock{"Sheet1", {a1a3, c5d6}});
    QTest::newRow("no sheet names, no dollars")
        << "A1:A3;C5:D6" << std::optional(ParsedBlock{"Active", {a1a3, c5d6}});
    QTest::newRow("one cell") << "$Sheet1.$B$2"
                              << std::optional(ParsedBlock{"Sheet1", {{2, 2, 2, 2}}});
    QTest::newRow("corners reversed") << "D6:C5" << std::optional(ParsedBlock{"Active", {c5d6}});
    QTest::newRow("sheet on both corners")
        << "Sheet1.A1:Sheet1.A3" << std::optional(ParsedBlock{"Sheet1", {a1a3}});
    QTest::newRow("quoted name with dot, semicolon and quote")
        << "$'It''s; v1.2'.$A$1:$A$3" << std::optional(ParsedBlock{"It's; v1.2", {a1a3}});
    QTest::newRow("later area on the earlier sheet")
        << "$Data.$A$1:$A$3;$C$5:$D$6" << std::optional(ParsedBlock{"Data", {a1a3, c5d6}});
    QTest::newRow("whole column as Calc writes it")
        << "$Sheet1.$A$1:$A$1048576" << std::optional(ParsedBlock{"Sheet1", {{1, 1, 1048576, 1}}});
    QTest::newRow("two sheets") << "$Sheet1.$A$1;$Sheet2.$A$1" << std::optional<ParsedBlock>();
    QTest::newRow("unnamed first area, then another sheet")
        << "A1;$Other.$B$2" << std::optional<ParsedBlock>();
    QTest::newRow("empty") << "" << std::optional<ParsedBlock>();
    QTest::newRow("not an address") << "hello" << std::optional<ParsedBlock>();
    QTest::newRow("row zero") << "A0" << std::optional<ParsedBlock>();
    QTest::newRow("column beyond XFD") << "XFE1" << std::optional<ParsedBlock>();
    QTest::newRow("three corners") << "A1:B2:C3" << std::optional<ParsedBlock>();
    QTest::newRow("unclosed quote") << "'Sheet1.A1" << std::optional<ParsedBlock>();
}

void TestRangeAddress::parse()
{
    QFETCH(QString, text);
    QFETCH(std::optional<ParsedBlock>, expected);
    const std::optional<ParsedBlock> parsed = ParseRangeAddress(text, QStringLiteral("Active"));
    QCOMPARE(parsed.has_value(), expected.has_value());
    if (expected) {
        QCOMPARE(parsed->sheet, expected->sheet);
        QCOMPARE(parsed->areas, expected->areas);
    }
}

QTEST_GUILESS_MAIN(TestRangeAddress)
#include "tst_rangeaddress.moc"
