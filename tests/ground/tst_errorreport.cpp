/*
 * Checks how ErrorTrap turns failures inside numbered steps into message boxes, and how Error
 * builds its description from an optional workbook and cell. Each trap test runs lambdas tagged
 * with a line number. It then reads back the boxes that ScriptedDialogs recorded, in the order
 * they were shown. The data-driven test sets up five placements of one failure and compares the
 * texts derived from each.
 */
#include "ground/errorreport.h"
#include "support/scripteddialogs.h"

#include <QTest>

using namespace padwell;
using namespace padwell::test;

class TestErrorReport : public QObject
{
    Q_OBJECT
private slots:
    // The report text must match exactly. The reason comes first, then "\r\n", then the place and
    // line, then two carriage returns with no line feed, then the support address.
    void reportTextIsExact()
    {
        ScriptedDialogs dialogs;
        ErrorTrap trap(dialogs, Location::ClearList);
        trap.step(100, [] {});
        trap.step(102, [] {});
        trap.step(104, [] { throw Error::typeMismatch(); });

        QCOMPARE(dialogs.shown.size(), 1);
        const auto& box = dialogs.shown.first();
        QCOMPARE(box.text,
                 QStringLiteral("Type mismatch\r\nin Brannock2021/08/31.Form1.PushButton7_Click "
                                "at line 104\r\rPlease email screenshot of this message to ") +
                     SupportEmail());
        QCOMPARE(box.caption, QStringLiteral("Application Error"));
        QCOMPARE(box.icon, MessageIcon::Exclamation);
        // The box must be a plain exclamation alert with a single Ok button, so the user can only
        // acknowledge it.
        QCOMPARE(box.buttons, MessageButtons::Ok);
    }

    // Each failure is reported and the trap keeps going, so later steps still run. The report uses
    // what() for a std::runtime_error, but std::bad_alloc is expected to read "Out of memory".
    void trapGoesOnAfterEachFailure()
    {
        ScriptedDialogs dialogs;
        ErrorTrap trap(dialogs, Location::FormLoad);
        QStringList ran;
        trap.step(100, [&] { throw Error::overflow(); });
        trap.step(102, [&] { ran << "102"; });
        // A failing test of a conditional goes on inside the statements it guards.
        if (trap.test(104, [&]() -> bool { throw std::runtime_error("broken test"); }))
            ran << "guarded";
        // A test that returns false without throwing is not reported, and its guarded statement is
        // skipped.
        if (trap.test(106, [] { return false; }))
            ran << "not reached";
        trap.step(108, [&] { throw std::bad_alloc(); });

        QCOMPARE(ran, (QStringList{"102", "guarded"}));
        QCOMPARE(trap.reportCount(), 3);
        const QStringList texts = dialogs.messages();
        QVERIFY(texts[0].startsWith("Overflow\r\n") && texts[0].contains("at line 100\r\r"));
        QVERIFY(texts[1].startsWith("broken test\r\n") && texts[1].contains("at line 104\r\r"));
        QVERIFY(texts[2].startsWith("Out of memory\r\n") && texts[2].contains("at line 108\r\r"));
    }

    // reasonNamesIt is passed to inWorkbook. When it is true, the reason already names the
    // workbook, so the description gets no workbook prefix.
    void placedFailureNamesWorkbookAndCellBeforeTheReason_data()
    {
        QTest::addColumn<QString>("workbook");
        QTest::addColumn<bool>("reasonNamesIt");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("besideWorkbook");

        QTest::newRow("not placed") << "" << false << ""
                                    << "Refused"
                                    << "Refused";
        // A workbook alone is prefixed with ": ". The text meant to sit beside the workbook leaves
        // the workbook out.
        QTest::newRow("workbook") << "Book.xlsx" << false << ""
                                  << "Book.xlsx: Refused"
                                  << "Refused";
        // Workbook and cell are joined with ", " before the colon, while the beside-workbook text
        // keeps only the cell.
        QTest::newRow("workbook and cell") << "Book.xlsx" << false << "'My Sheet'!C5"
                                           << "Book.xlsx, 'My Sheet'!C5: Refused"
                                           << "'My Sheet'!C5: Refused";
        QTest::newRow("cell only") << "" << false << "Sheet1!A1"
                                   << "Sheet1!A1: Refused"
                                   << "Sheet1!A1: Refused";
        QTest::newRow("a reason that names the workbook itself") << "Book.xlsx" << true << ""
                                                                 << "Refused"
                                                                 << "Refused";
    }

    void placedFailureNamesWorkbookAndCellBeforeTheReason()
    {
        QFETCH(QString, workbook);
        QFETCH(bool, reasonNamesIt);
        QFETCH(QString, cell);

        Error failure(ErrorNumber::ApplicationDefined, QStringLiteral("Refused"));
        // inWorkbook and atCell are called only for non-empty columns, so the "not placed" row
        // exercises an Error that never learns a place.
        if (!workbook.isEmpty())
            failure.inWorkbook(workbook, reasonNamesIt);
        if (!cell.isEmpty())
            failure.atCell(cell);

        QTEST(failure.description(), "description");
        QTEST(failure.descriptionBesideWorkbook(), "besideWorkbook");
        QCOMPARE(failure.reason(), QStringLiteral("Refused"));
        // what() must yield the same text as description(), encoded in UTF-8.
        QTEST(QString::fromUtf8(failure.what()), "description");
        // This needs both parts already set, so that the chained second calls can be shown to
        // change nothing.
        if (!workbook.isEmpty() && !cell.isEmpty()) {
            // Whoever learns the place later does not overwrite it.
            failure.inWorkbook(QStringLiteral("Other.xlsx")).atCell(QStringLiteral("Other!Z9"));
            QTEST(failure.description(), "description");
        }
    }
};

QTEST_APPLESS_MAIN(TestErrorReport)
#include "tst_errorreport.moc"
