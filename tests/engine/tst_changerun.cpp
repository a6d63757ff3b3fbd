#include "engine/changerun.h"
#include "engine/countanswer.h"
#include "engine/instance.h"
#include "ground/applicationtitle.h"
#include "support/memorybackend.h"
#include "support/recordingpointer.h"
#include "support/scripteddialogs.h"

#include <QTest>

using namespace padwell;
using namespace padwell::test;

Q_DECLARE_METATYPE(padwell::ZeroOperation)
Q_DECLARE_METATYPE(padwell::ChangeScope)

namespace
{

// A server, dialogs and a pointer, with workbooks /books/<name>.xlsx whose first
// sheet holds "000120" in A1 and B2 and whose second sheet holds "7" in A1.
struct Fixture {
    MemoryServer server;
    ScriptedDialogs dialogs;
    RecordingPointer pointer{MousePointer::Custom};

    Fixture()
    {
        // The count prompt asks until it gets a number; a script that runs dry must
        // not hang the test.
        dialogs.onShow = [this](const ScriptedDialogs::Shown&) {
            if (dialogs.count(ScriptedDialogs::Shown::Kind::Input) > 20)
                qFatal("the count prompt keeps asking");
        };
    }

    QStringList books(const QStringList& names)
    {
        QStringList paths;
        for (const QString& name : names) {
            WorkbookData book;
            book.addSheet("Sheet1")
                .set(1, 1, MemoryCell::text("000120"))
                .set(2, 2, MemoryCell::text("000120"));
            book.addSheet("Sheet2").set(1, 1, MemoryCell::number(7));
            paths << "/books/" + name + ".xlsx";
            server.files.insert(paths.last(), book);
        }
        return paths;
    }

    void run(const QStringList& rows, std::optional<ZeroOperation> operation,
             std::optional<ChangeScope> scope)
    {
        ChangeRun(rows, operation, scope, dialogs, server, pointer);
    }

    // The first sheet of the workbook that the instance for `path` opened.
    MemorySheet& changedSheet(const QString& path, int index = 0) const
    {
        for (const auto& instance : server.instances)
            if (instance->openedPaths().contains(path))
                return instance->lastWorkbook().sheet(index);
        qFatal("no instance opened %s", qPrintable(path));
    }

    QStringList reports() const
    {
        QStringList texts;
        for (const auto& box : dialogs.shown)
            if (box.caption == QLatin1String("Application Error"))
                texts << box.text;
        return texts;
    }
};

} // namespace

class TestChangeRun : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { SetApplicationTitle(); }

    void numericAnswer_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("numeric");
        QTest::addColumn<double>("value");

        QTest::newRow("plain") << "3" << true << 3.0;
        QTest::newRow("blanks around") << "  3\t" << true << 3.0;
        QTest::newRow("signs") << "-2" << true << -2.0;
        QTest::newRow("plus") << "+2" << true << 2.0;
        QTest::newRow("fraction") << "2.5" << true << 2.5;
        QTest::newRow("fraction only") << ".5" << true << 0.5;
        QTest::newRow("exponent") << "4e4" << true << 40000.0;
        QTest::newRow("thousands") << "1,000" << true << 1000.0;
        QTest::newRow("thousands, fraction") << "12,345.5" << true << 12345.5;
        QTest::newRow("bad grouping") << "1,00" << false << 0.0;
        QTest::newRow("empty (Cancel)") << "" << false << 0.0;
        QTest::newRow("word") << "abc" << false << 0.0;
        QTest::newRow("number then word") << "2abc" << false << 0.0;
        QTest::newRow("blank inside") << "1 2" << false << 0.0;
        QTest::newRow("decimal comma") << "2,5" << false << 0.0;
        QTest::newRow("too large for a double") << "1e999" << false << 0.0;
    }

    void numericAnswer()
    {
        QFETCH(QString, answer);
        QFETCH(bool, numeric);
        QCOMPARE(IsNumericAnswer(answer), numeric);
        if (numeric)
            QTEST(*NumericAnswer(answer), "value");
    }

    void leadingNumber_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<double>("value");

        QTest::newRow("plain") << "3" << 3.0;
        QTest::newRow("comma ends the number") << "1,000" << 1.0;
        QTest::newRow("blanks skipped anywhere") << " 1 2\t3\n" << 123.0;
        QTest::newRow("fraction") << "2.5" << 2.5;
        QTest::newRow("negative") << "-2" << -2.0;
        QTest::newRow("no exponent") << "1e5" << 1.0;
        QTest::newRow("stops at a letter") << "3.5x" << 3.5;
        QTest::newRow("no number") << "abc" << 0.0;
    }

    void leadingNumber()
    {
        QFETCH(QString, answer);
        QTEST(LeadingNumber(answer), "value");
    }

    void roundHalfEven_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("rounded");
        QTest::newRow("3") << 3.0 << 3.0;
        QTest::newRow("2.5") << 2.5 << 2.0;
        QTest::newRow("3.5") << 3.5 << 4.0;
        QTest::newRow("2.6") << 2.6 << 3.0;
        QTest::newRow("-2.5") << -2.5 << -2.0;
        QTest::newRow("-3.5") << -3.5 << -4.0;
    }

    void roundHalfEven()
    {
        QFETCH(double, value);
        QTEST(RoundHalfEven(value), "rounded");
    }

    void roundToInt32FailsOutside32Bits()
    {
        QCOMPARE(RoundToInt32(2147483647.4), 2147483647);
        QCOMPARE(RoundToInt32(-2147483648.0), -2147483647 - 1);
        QVERIFY_THROWS_EXCEPTION(Error, RoundToInt32(2147483647.5));
        QVERIFY_THROWS_EXCEPTION(Error, RoundToInt32(-2147483649.0));
    }

    void emptyListSaysNoFilesAdded()
    {
        Fixture f;
        f.server.running = true;
        f.run({}, ZeroOperation::AddLeading, ChangeScope::EntireWorkbook);

        QCOMPARE(f.dialogs.messages(), QStringList{"No files added."});
        QCOMPARE(f.dialogs.shown.first().buttons, MessageButtons::Ok);
        QCOMPARE(f.dialogs.shown.first().icon, MessageIcon::None);
        QVERIFY(f.pointer.changes.isEmpty());
        QVERIFY(f.server.instances.isEmpty());
    }

    void runningInstanceAnsweredNoEndsTheRun()
    {
        Fixture f;
        f.server.running = true;
        f.dialogs.answers.enqueue(MessageAnswer::No);
        f.run(f.books({"a"}), ZeroOperation::AddLeading, ChangeScope::EntireWorkbook);

        QCOMPARE(f.dialogs.messages(), QStringList{ExcelRunningText()});
        QVERIFY(f.dialogs.prompts().isEmpty());
        QVERIFY(f.server.instances.isEmpty());
        QCOMPARE(f.pointer.changes,
                 (QList<MousePointer>{MousePointer::Busy, MousePointer::Default}));
    }

    void runningInstanceAnsweredYesGoesOn()
    {
        Fixture f;
        f.server.running = true;
        f.dialogs.answers.enqueue(MessageAnswer::Yes);
        f.dialogs.inputs.enqueue("2");
        const QStringList rows = f.books({"a"});
        f.run(rows, ZeroOperation::RemoveLeading, ChangeScope::EntireWorkbook);

        QCOMPARE(f.dialogs.messages(), (QStringList{ExcelRunningText(), "Done."}));
        QCOMPARE(f.changedSheet(rows[0]).shownText(1, 1), QString("0120"));
    }

    void countPromptNamesTheOperation_data()
    {
        QTest::addColumn<ZeroOperation>("operation");
        QTest::addColumn<QString>("prompt");
        QTest::newRow("add leading")
            << ZeroOperation::AddLeading << "Enter number of leading zeros to add:";
        QTest::newRow("remove leading")
            << ZeroOperation::RemoveLeading << "Enter number of leading zeros to remove:";
        QTest::newRow("add ending")
            << ZeroOperation::AddEnding << "Enter number of ending zeros to add:";
        QTest::newRow("remove ending")
            << ZeroOperation::RemoveEnding << "Enter number of ending zeros to remove:";
    }

    void countPromptNamesTheOperation()
    {
        QFETCH(ZeroOperation, operation);
        QFETCH(QString, prompt);
        Fixture f;
        f.dialogs.inputs.enqueue("1");
        f.run(f.books({"a"}), operation, ChangeScope::ActiveSheet);

        QCOMPARE(f.dialogs.prompts(), QStringList{prompt});
        QCOMPARE(f.dialogs.shown.first().caption, ApplicationTitle());
        QCOMPARE(f.dialogs.lastInputDefaults, QStringList{QString()});
    }

    void countPromptAsksUntilNumeric()
    {
        Fixture f;
        f.dialogs.inputs << ""
                         << ""
                         << "abc"
                         << "2"; // Cancel answers the empty text
        const QStringList rows = f.books({"a"});
        f.run(rows, ZeroOperation::AddLeading, ChangeScope::EntireWorkbook);

        QCOMPARE(f.dialogs.prompts().size(), 4);
        QCOMPARE(f.changedSheet(rows[0]).shownText(1, 1), QString("00000120"));
        QCOMPARE(f.changedSheet(rows[0], 1).shownText(1, 1), QString("007"));
        QCOMPARE(f.dialogs.messages(), QStringList{"Done."});
    }

    void threeRowsLeaveThreeVisibleInstances()
    {
        Fixture f;
        f.dialogs.inputs.enqueue("1");
        const QStringList rows = f.books({"a", "b", "c"});
        f.run(rows, ZeroOperation::RemoveEnding, ChangeScope::ActiveSheet);

        QCOMPARE(f.server.instances.size(), 3);
        for (const auto& instance : f.server.instances)
            QVERIFY(instance->isVisible());
        for (const QString& path : rows) {
            QCOMPARE(f.changedSheet(path).shownText(2, 2), QString("00012"));
            QCOMPARE(f.changedSheet(path, 1).totalWrites(), 0); // not the active sheet
        }
        QCOMPARE(f.dialogs.messages(), QStringList{"Done."});

        // Busy at the start and at each row's open, workbook, walk; default at the end.
        QList<MousePointer> expected{MousePointer::Busy};
        for (int row = 0; row < 3; ++row)
            expected << MousePointer::Busy << MousePointer::Busy << MousePointer::Busy
                     << MousePointer::Busy;
        expected << MousePointer::Default;
        QCOMPARE(f.pointer.changes, expected);
    }

    void missingFileIsReportedOnceAndTheRunGoesOn()
    {
        Fixture f;
        f.dialogs.inputs.enqueue("1");
        QStringList rows = f.books({"a", "c"});
        rows.insert(1, "/books/missing.xlsx");
        f.run(rows, ZeroOperation::AddEnding, ChangeScope::EntireWorkbook);

        const QStringList reports = f.reports();
        QCOMPARE(reports.size(), 1);
        QVERIFY2(reports.first().startsWith("missing.xlsx: Cannot find '/books/missing.xlsx'"),
                 qPrintable(reports.first()));
        QVERIFY(reports.first().contains("PushButton2_Click at line 142\r\r"));
        QCOMPARE(f.changedSheet(rows[0]).shownText(1, 1), QString("0001200"));
        QCOMPARE(f.changedSheet(rows[2]).shownText(1, 1), QString("0001200"));
        QCOMPARE(f.dialogs.messages().last(), QString("Done."));
    }

    void failingWalkShowsItsWorkbookAndGoesOn()
    {
        Fixture f;
        f.dialogs.inputs.enqueue("1");
        const QStringList rows = f.books({"a", "b"});
        f.server.files[rows[0]].sheets[0].cells[{2, 2}].refusesWrites = true;
        f.run(rows, ZeroOperation::AddEnding, ChangeScope::ActiveSheet);

        const QStringList reports = f.reports();
        QCOMPARE(reports.size(), 1);
        QVERIFY2(reports.first().startsWith(
                     "a.xlsx, Sheet1!B2: Application-defined or object-defined error\r\n"),
                 qPrintable(reports.first()));
        QVERIFY(reports.first().contains("at line 166\r\r"));
        QCOMPARE(f.changedSheet(rows[0]).shownText(1, 1), QString("0001200"));
        QVERIFY(f.server.instances[0]->isVisible());
        QCOMPARE(f.changedSheet(rows[1]).totalWrites(), 2);
        QCOMPARE(f.dialogs.messages().last(), QString("Done."));
    }

    void failingWorkbookLookupShowsTheInstanceUnchanged_data()
    {
        QTest::addColumn<ChangeScope>("scope");
        QTest::newRow("entire workbook") << ChangeScope::EntireWorkbook;
        QTest::newRow("active sheet") << ChangeScope::ActiveSheet;
        QTest::newRow("block: no prompt either") << ChangeScope::CellBlock;
    }

    void failingWorkbookLookupShowsTheInstanceUnchanged()
    {
        QFETCH(ChangeScope, scope);
        Fixture f;
        f.dialogs.inputs.enqueue("1");
        f.server.workbookLookupFails = true;
        const QStringList rows = f.books({"a", "b"});
        f.run(rows, ZeroOperation::AddEnding, scope);

        const QStringList reports = f.reports();
        QCOMPARE(reports.size(), 2);
        for (const QString& report : reports)
            QVERIFY2(report.contains("at line 146\r\r"), qPrintable(report));
        QVERIFY(f.server.prompts.isEmpty());
        for (const QString& path : rows) {
            QCOMPARE(f.changedSheet(path).totalWrites(), 0);
            QCOMPARE(f.changedSheet(path, 1).totalWrites(), 0);
        }
        QVERIFY(f.server.instances[0]->isVisible() && f.server.instances[1]->isVisible());
        QCOMPARE(f.dialogs.messages().last(), QString("Done."));
    }

    void blockScopeFirstPromptCancelled()
    {
        Fixture f;
        f.dialogs.inputs.enqueue("3");
        f.server.blockAnswers << std::nullopt << BlockAnswer{"Sheet1", {CellArea{2, 2, 2, 2}}};
        const QStringList rows = f.books({"a", "b"});
        f.run(rows, ZeroOperation::RemoveLeading, ChangeScope::CellBlock);

        QCOMPARE(f.dialogs.messages(),
                 (QStringList{"You did not select a range. Please try again.", "Done."}));
        QCOMPARE(f.server.prompts.size(), 2);
        QVERIFY(f.server.prompts[0].instanceVisible && f.server.prompts[1].instanceVisible);
        QCOMPARE(f.changedSheet(rows[0]).totalWrites(), 0);
        QCOMPARE(f.changedSheet(rows[1]).shownText(2, 2), QString("120"));
        QCOMPARE(f.changedSheet(rows[1]).shownText(1, 1), QString("000120"));
        QVERIFY(f.server.instances[0]->isVisible() && f.server.instances[1]->isVisible());
    }

    void blockScopeLastPromptCancelledShowsNoDone()
    {
        Fixture f;
        f.dialogs.inputs.enqueue("3");
        f.server.blockAnswers << BlockAnswer{"Sheet1", {CellArea{1, 1, 2, 2}}} << std::nullopt;
        const QStringList rows = f.books({"a", "b"});
        f.run(rows, ZeroOperation::RemoveLeading, ChangeScope::CellBlock);

        QCOMPARE(f.dialogs.messages(),
                 QStringList{"You did not select a range. Please try again."});
        QCOMPARE(f.changedSheet(rows[0]).shownText(2, 2), QString("120"));
        QCOMPARE(f.changedSheet(rows[1]).totalWrites(), 0);
        QCOMPARE(f.pointer.mousePointer(), MousePointer::Default);
    }

    void tooManyZerosToAddAsksAgain()
    {
        Fixture f;
        f.dialogs.inputs << "40000"
                         << "4294967296"
                         << "3";
        const QStringList rows = f.books({"a"});
        f.run(rows, ZeroOperation::AddLeading, ChangeScope::ActiveSheet);

        QCOMPARE(f.dialogs.prompts().size(), 3);
        const QString tooMany =
            "A cell holds at most 32,767 characters. Please enter a smaller number of zeros.";
        QCOMPARE(f.dialogs.messages(), (QStringList{tooMany, tooMany, "Done."}));
        QCOMPARE(f.dialogs.shown[1].caption, ApplicationTitle());
        QCOMPARE(f.changedSheet(rows[0]).shownText(1, 1), QString("000000120"));
    }

    void addCountReadsTheLeadingNumber_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("shown");
        QTest::newRow("1,000 adds one") << "1,000"
                                        << "0000120";
        QTest::newRow("2.5 adds two") << "2.5"
                                      << "00000120";
        QTest::newRow("3.5 adds four") << "3.5"
                                       << "0000000120";
        QTest::newRow("-2 adds none") << "-2"
                                      << "000120";
        QTest::newRow("hugely negative adds none") << "-1e30"
                                                   << "000120";
    }

    void addCountReadsTheLeadingNumber()
    {
        QFETCH(QString, answer);
        Fixture f;
        f.dialogs.inputs.enqueue(answer);
        const QStringList rows = f.books({"a"});
        f.run(rows, ZeroOperation::AddLeading, ChangeScope::ActiveSheet);

        QTEST(f.changedSheet(rows[0]).shownText(1, 1), "shown");
        QCOMPARE(f.dialogs.messages(), QStringList{"Done."});
    }

    void removeCountBeyond16BitsWorks()
    {
        Fixture f;
        f.dialogs.inputs.enqueue("40,000");
        const QStringList rows = f.books({"a"});
        f.run(rows, ZeroOperation::RemoveLeading, ChangeScope::EntireWorkbook);

        QVERIFY(f.reports().isEmpty());
        QCOMPARE(f.changedSheet(rows[0]).shownText(1, 1), QString("120"));
        QCOMPARE(f.dialogs.messages(), QStringList{"Done."});
    }

    void removeCountBeyond32BitsFailsAtEachRow()
    {
        Fixture f;
        f.dialogs.inputs.enqueue("3e9");
        const QStringList rows = f.books({"a", "b"});
        f.run(rows, ZeroOperation::RemoveEnding, ChangeScope::EntireWorkbook);

        const QStringList reports = f.reports();
        QCOMPARE(reports.size(), 2);
        QVERIFY(reports[0].startsWith("a.xlsx: Overflow\r\n") &&
                reports[1].startsWith("b.xlsx: Overflow\r\n"));
        for (const QString& report : reports)
            QVERIFY(report.contains("at line 158\r\r"));
        for (const QString& path : rows)
            QCOMPARE(f.changedSheet(path).totalWrites(), 0);
        QVERIFY(f.server.instances[0]->isVisible() && f.server.instances[1]->isVisible());
        QCOMPARE(f.dialogs.messages().last(), QString("Done."));
    }

    void zeroAddLeadingStillRewritesAsText()
    {
        Fixture f;
        f.dialogs.inputs.enqueue("0");
        const QStringList rows = f.books({"a"});
        f.run(rows, ZeroOperation::AddLeading, ChangeScope::EntireWorkbook);

        const MemoryCell* number = f.changedSheet(rows[0], 1).cell(1, 1);
        QCOMPARE(number->format, QString("@"));
        QCOMPARE(number->writes, 1);
        QVERIFY(number->value.isText());
    }

    void noOperationEndsWithoutAsking()
    {
        Fixture f;
        f.run(f.books({"a"}), std::nullopt, ChangeScope::EntireWorkbook);

        QVERIFY(f.dialogs.shown.isEmpty());
        QVERIFY(f.server.instances.isEmpty());
        QCOMPARE(f.pointer.changes,
                 (QList<MousePointer>{MousePointer::Busy, MousePointer::Default}));
    }

    void noScopeOpensAndShowsEveryWorkbookUnchanged()
    {
        Fixture f;
        f.dialogs.inputs.enqueue("2");
        const QStringList rows = f.books({"a", "b"});
        f.run(rows, ZeroOperation::AddEnding, std::nullopt);

        QCOMPARE(f.server.instances.size(), 2);
        for (const QString& path : rows) {
            QCOMPARE(f.changedSheet(path).totalWrites(), 0);
            QCOMPARE(f.changedSheet(path, 1).totalWrites(), 0);
        }
        QVERIFY(f.server.instances[0]->isVisible() && f.server.instances[1]->isVisible());
        QCOMPARE(f.dialogs.messages(), QStringList{"Done."});
    }
};

QTEST_APPLESS_MAIN(TestChangeRun)
#include "tst_changerun.moc"
