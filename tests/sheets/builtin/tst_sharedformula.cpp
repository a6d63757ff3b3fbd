// Moving a shared formula to the cell that takes over its group, and the small
// text pieces the sheet writer relies on.

#include "sheets/builtin/sheet/changestore.h"
#include "sheets/builtin/sheet/sharedformula.h"
#include "sheets/builtin/xml/xmltext.h"

#include <QTest>

using namespace padwell::builtin;

class TestSharedFormula : public QObject
{
    Q_OBJECT

private slots:
    void shifted_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QString>("expected");
        QTest::newRow("relative cell") << "A1*2" << 1 << 0 << "A2*2";
        QTest::newRow("absolute parts stay") << "$A1+A$1+$A$1" << 2 << 3 << "$A3+D$1+$A$1";
        QTest::newRow("range") << "SUM(A1:B2)" << 1 << 1 << "SUM(B2:C3)";
        QTest::newRow("whole columns and rows")
            << "SUM(C:C)+SUM(2:3)" << 1 << 1 << "SUM(D:D)+SUM(3:4)";
        QTest::newRow("other sheet")
            << "Data!B2+'My Sheet'!C3" << 0 << 1 << "Data!C2+'My Sheet'!D3";
        QTest::newRow("strings and functions stay")
            << "IF(A1=\"B2\",LOG10(A1),0)" << 1 << 0 << "IF(A2=\"B2\",LOG10(A2),0)";
        QTest::newRow("structured reference stays")
            << "SUM(Table1[Amount])+A1" << 1 << 0 << "SUM(Table1[Amount])+A2";
        QTest::newRow("numbers stay") << "A1*1.5+3" << 1 << 0 << "A2*1.5+3";
        QTest::newRow("off the sheet") << "A1" << -1 << 0 << "#REF!";
        QTest::newRow("last column") << "XFD1" << 0 << 0 << "XFD1";
    }

    void shifted()
    {
        QFETCH(QString, formula);
        QFETCH(int, rows);
        QFETCH(int, columns);
        QFETCH(QString, expected);
        QCOMPARE(SharedFormula::shifted(formula, rows, columns), expected);
    }

    void cellTextRoundTrips_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("markup characters") << "a<b>&c";
        QTest::newRow("carriage return and control") << QString::fromUtf16(u"x\r\ny\u0001");
        QTest::newRow("text that looks like an escape") << "_x0041_";
        QTest::newRow("non-Latin") << QString::fromUtf16(u"Zürich 東京 😀");
    }

    void cellTextRoundTrips()
    {
        QFETCH(QString, text);
        QCOMPARE(XmlText::unescapeCellText(XmlText::escapeCellText(text)), text);
    }

    void changeStoreFindsWritesInAnyOrder()
    {
        ChangeStore store;
        QList<quint64> keys;
        for (quint64 k = 200; k > 0; --k)
            keys.append(k * 7 % 211);
        for (quint64 k : keys) {
            CellData data;
            data.kind = CellData::Kind::Text;
            data.text = QString::number(k);
            store.put(k, data, false);
        }
        store.remove(keys.at(3));
        QCOMPARE(store.size(), 199);
        for (quint64 k : keys) {
            const auto* record = store.find(k);
            QCOMPARE(record != nullptr, k != keys.at(3));
            if (record)
                QCOMPARE(store.data(*record).text, QString::number(k));
        }
        quint64 last = 0;
        int visited = 0;
        store.forEach([&](const ChangeStore::Record& r) {
            QVERIFY(r.key > last);
            last = r.key;
            ++visited;
        });
        QCOMPARE(visited, 199);
    }
};

QTEST_GUILESS_MAIN(TestSharedFormula)
#include "tst_sharedformula.moc"
