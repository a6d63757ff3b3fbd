/*
 * Tests BackendRouter, which sends each workbook either to a built-in back-end or to a LibreOffice
 * Calc one, along with the startup probe, ChangeRun, format queries and the "already running"
 * warning, all of which go through the router. Each test builds a Routed fixture whose two
 * MemoryServers record the instances they create and the paths those instances open. The test then
 * drives the code through the router and checks which server opened each path, what
 * ScriptedDialogs displayed and what was written to the cells. ScriptedDialogs supplies queued
 * inputs and answers and records every message shown.
 */
#include "engine/backendrouter.h"
#include "engine/changerun.h"
#include "engine/instance.h"
#include "ground/applicationtitle.h"
#include "support/memorybackend.h"
#include "support/recordingpointer.h"
#include "support/scripteddialogs.h"

#include <QTest>

using namespace padwell;
using namespace padwell::test;

// Both enums are used as QTest column types, which requires metatype registration.
Q_DECLARE_METATYPE(padwell::BackendChoice)
Q_DECLARE_METATYPE(padwell::FormatSupport)

namespace
{

// A router over two in-memory back-ends standing for the built-in engine and for
// LibreOffice Calc, each knowing the files /books/<name>.
struct Routed {
    // Non-owning pointers; the router owns both servers, so these stay valid for as long as
    // `router` does.
    MemoryServer* builtin;
    MemoryServer* calc;
    std::unique_ptr<BackendRouter> router;

    explicit Routed(BackendChoice choice, const QStringList& names = {})
    {
        auto builtinServer = std::make_unique<MemoryServer>();
        auto calcServer = std::make_unique<MemoryServer>();
        calcServer->applicationFamily = ApplicationFamily::LibreOffice;
        // The raw pointers are taken before the unique_ptrs are moved into the router, because
        // after the move builtinServer and calcServer are empty.
        builtin = builtinServer.get();
        calc = calcServer.get();
        for (const QString& name : names) {
            WorkbookData book;
            // Cell (1,1) holds the text "0012", so a run that adds a leading zero can be checked
            // by reading back "00012".
            book.addSheet("Sheet1").set(1, 1, MemoryCell::text("0012"));
            // Both servers know every file, so which one opens a path depends on the router alone
            // and not on where the file exists.
            builtin->files.insert("/books/" + name, book);
            calc->files.insert("/books/" + name, book);
        }
        router = std::make_unique<BackendRouter>(choice, std::move(builtinServer),
                                                 std::move(calcServer));
    }

    // Which back-end's instances opened `path`: "builtin", "calc", or "" for none.
    QString openerOf(const QString& path) const
    {
        // The built-in server is searched first, so if both servers opened the path, "builtin" is
        // reported.
        for (const auto& [server, name] : {std::pair{builtin, "builtin"}, std::pair{calc, "calc"}})
            for (const auto& instance : server->instances)
                if (instance->openedPaths().contains(path))
                    return QString::fromLatin1(name);
        return {};
    }
};

} // namespace

class TestBackendRouter : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { SetApplicationTitle(QStringLiteral("Padwell Zero Changer")); }

    // The rows show that a Calc failure stops startup only when Calc was chosen outright; under
    // Auto or Builtin the probe never creates a Calc instance at all.
    void probeUsesTheStartupBackend_data()
    {
        QTest::addColumn<BackendChoice>("choice");
        QTest::addColumn<bool>("calcFails");
        QTest::addColumn<bool>("starts");
        QTest::addColumn<bool>("calcProbed");

        QTest::newRow("auto, no LibreOffice") << BackendChoice::Auto << true << true << false;
        QTest::newRow("builtin, no LibreOffice") << BackendChoice::Builtin << true << true << false;
        QTest::newRow("calc, no LibreOffice") << BackendChoice::Calc << true << false << false;
        QTest::newRow("calc") << BackendChoice::Calc << false << true << true;
    }

    void probeUsesTheStartupBackend()
    {
        QFETCH(BackendChoice, choice);
        QFETCH(bool, calcFails);
        Routed routed(choice);
        routed.calc->createFails = calcFails;
        ScriptedDialogs dialogs;
        QTEST(ProbeExcelInstalled(*routed.router, dialogs), "starts");
        // Calc counts as probed when exactly one Calc instance was created.
        QTEST(routed.calc->instances.size() == 1, "calcProbed");
        QFETCH(bool, starts);
        // A failed start shows exactly one error message, which names LibreOffice and gives the
        // cause.
        if (!starts) {
            QCOMPARE(dialogs.messages().size(), 1);
            QVERIFY(dialogs.messages().first().startsWith(
                "Error 842001. A normal instance of LibreOffice could not be created. "
                "ActiveX component can't create object"));
        }
    }

    void eachFileOpensInTheBackendItsFormatNeeds_data()
    {
        QTest::addColumn<BackendChoice>("choice");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("opener");

        QTest::newRow("auto, xlsx") << BackendChoice::Auto << "a.xlsx"
                                    << "builtin";
        QTest::newRow("auto, xls") << BackendChoice::Auto << "b.xls"
                                   << "calc";
        QTest::newRow("auto, ods") << BackendChoice::Auto << "c.ods"
                                   << "calc";
        QTest::newRow("builtin, xls") << BackendChoice::Builtin << "b.xls"
                                      << "builtin";
        QTest::newRow("calc, xlsx") << BackendChoice::Calc << "a.xlsx"
                                    << "calc";
    }

    void eachFileOpensInTheBackendItsFormatNeeds()
    {
        QFETCH(BackendChoice, choice);
        QFETCH(QString, file);
        Routed routed(choice, {file});
        // The file is opened through the router, and openerOf then tells which server's instance
        // received the path.
        OpenWorkbookInNewExcel(*routed.router, "/books/" + file);
        QTEST(routed.openerOf("/books/" + file), "opener");
    }

    // The back-end that would open the file answers, even where the other one knows
    // the format: a caller plans by what will really happen to the file.
    void formatSupportIsTheOpeningBackends_data()
    {
        QTest::addColumn<BackendChoice>("choice");
        QTest::addColumn<QString>("file");
        QTest::addColumn<FormatSupport>("support");

        QTest::newRow("auto, xlsx")
            << BackendChoice::Auto << "a.xlsx" << FormatSupport::OpensAndSaves;
        // The upper-case "b.XLSB" still finds Calc's "xlsb" entry, so the extension is looked up
        // regardless of case.
        QTest::newRow("auto, xlsb") << BackendChoice::Auto << "b.XLSB" << FormatSupport::OpensOnly;
        // Auto routes .ods to Calc, but Calc lists no entry for ods, so the answer is Unknown.
        QTest::newRow("auto, ods, known to neither")
            << BackendChoice::Auto << "c.ods" << FormatSupport::Unknown;
        // With Builtin chosen, only the built-in server is asked, so its lack of an xls entry wins
        // even though Calc knows xls.
        QTest::newRow("builtin, xls known to calc only")
            << BackendChoice::Builtin << "d.xls" << FormatSupport::Unknown;
        QTest::newRow("calc, xlsx known to builtin only")
            << BackendChoice::Calc << "a.xlsx" << FormatSupport::Unknown;
        QTest::newRow("calc, xls")
            << BackendChoice::Calc << "d.xls" << FormatSupport::OpensAndSaves;
    }

    void formatSupportIsTheOpeningBackends()
    {
        QFETCH(BackendChoice, choice);
        QFETCH(QString, file);
        Routed routed(choice);
        // The built-in server knows only xlsx; Calc knows xls for opening and saving and xlsb for
        // opening only.
        routed.builtin->formats = {{"xlsx", FormatSupport::OpensAndSaves}};
        routed.calc->formats = {{"xls", FormatSupport::OpensAndSaves},
                                {"xlsb", FormatSupport::OpensOnly}};
        QTEST(routed.router->formatSupport("/books/" + file), "support");
        // Asking starts nothing.
        QVERIFY(routed.builtin->instances.isEmpty());
        QVERIFY(routed.calc->instances.isEmpty());
    }

    // Without LibreOffice an older workbook gets one report naming it and the cause;
    // the run goes on, and the other workbooks are changed.
    void mixedListWithoutLibreOffice()
    {
        // a.xlsx and c.xlsx route to the built-in server and b.xls to Calc, which fails on
        // creation.
        Routed routed(BackendChoice::Auto, {"a.xlsx", "b.xls", "c.xlsx"});
        routed.calc->createFails = true;
        ScriptedDialogs dialogs;
        // The text input that ChangeRun asks for is answered with "1".
        dialogs.inputs.enqueue("1");
        RecordingPointer pointer{MousePointer::Default};
        ChangeRun({"/books/a.xlsx", "/books/b.xls", "/books/c.xlsx"}, ZeroOperation::AddLeading,
                  ChangeScope::EntireWorkbook, dialogs, *routed.router, pointer);

        // There are exactly two messages, the report for b.xls and then Done, so the failed Calc
        // start produces no separate error.
        QCOMPARE(dialogs.messages().size(), 2);
        // The report begins with the file name and the cause, followed by a location line; the
        // whole message is printed if the check fails.
        QVERIFY2(dialogs.messages().first().startsWith(
                     "b.xls could not be opened. ActiveX component can't create object\r\n"
                     "in Brannock2021/08/31.Form1.PushButton2_Click at line 142"),
                 qPrintable(dialogs.messages().first()));
        QCOMPARE(dialogs.messages().last(), RunText::Done);
        QCOMPARE(routed.openerOf("/books/a.xlsx"), "builtin");
        QCOMPARE(routed.openerOf("/books/c.xlsx"), "builtin");
        // Every built-in instance is left visible, and its last workbook shows "00012", one
        // leading zero added to "0012".
        for (const auto& instance : routed.builtin->instances) {
            QVERIFY(instance->isVisible());
            QCOMPARE(instance->lastWorkbook().sheet(0).shownText(1, 1), "00012");
        }
    }

    void noticesOfAnOpeningAreTold()
    {
        Routed routed(BackendChoice::Auto, {"b.ods"});
        // A notice raised while opening is shown before Done, and the workbook is still changed
        // afterwards.
        routed.calc->openNotices = {"The lock looks stale."};
        ScriptedDialogs dialogs;
        dialogs.inputs.enqueue("1");
        RecordingPointer pointer{MousePointer::Default};
        ChangeRun({"/books/b.ods"}, ZeroOperation::AddLeading, ChangeScope::EntireWorkbook, dialogs,
                  *routed.router, pointer);
        QCOMPARE(dialogs.messages(), (QStringList{"The lock looks stale.", RunText::Done}));
        QCOMPARE(routed.calc->instances.first()->lastWorkbook().sheet(0).shownText(1, 1), "00012");
    }

    // The warning names each application the run will use that already runs, in the
    // words of that application.
    void runningWarningConsidersTheBackendsUsed_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("builtinRunning");
        QTest::addColumn<bool>("calcRunning");
        QTest::addColumn<QStringList>("warnings");

        // The built-in server's warning uses its own Excel text, while Calc's uses the LibreOffice
        // wording from RunningText.
        const QString excel = ExcelRunningText();
        const QString office = RunningText(ApplicationFamily::LibreOffice);
        QTest::newRow("LibreOffice runs, no older format")
            << QStringList{"a.xlsx"} << false << true << QStringList{};
        QTest::newRow("LibreOffice runs, an .xls listed")
            << QStringList{"a.xlsx", "b.xls"} << false << true << QStringList{office};
        // Here, with b.xls listed first, the LibreOffice warning comes before the Excel one.
        QTest::newRow("both run, both used")
            << QStringList{"b.xls", "a.xlsx"} << true << true << QStringList{office, excel};
        // A running application gets no warning when no listed file routes to it.
        QTest::newRow("built-in runs, only .ods listed")
            << QStringList{"c.ods"} << true << false << QStringList{};
    }

    void runningWarningConsidersTheBackendsUsed()
    {
        QFETCH(QStringList, files);
        QFETCH(bool, builtinRunning);
        QFETCH(bool, calcRunning);
        QFETCH(QStringList, warnings);
        Routed routed(BackendChoice::Auto);
        routed.builtin->running = builtinRunning;
        routed.calc->running = calcRunning;
        ScriptedDialogs dialogs;
        // One Yes is queued for each expected warning, so the confirmation never stops.
        for (int i = 0; i < warnings.size(); ++i)
            dialogs.answers.enqueue(MessageAnswer::Yes);
        QStringList paths;
        for (const QString& file : files)
            paths << "/books/" + file;
        // ConfirmExcelClosed returns false once every warning is answered Yes; a No makes it
        // return true, as the next test shows.
        QVERIFY(!ConfirmExcelClosed(*routed.router, dialogs, paths));
        QCOMPARE(dialogs.messages(), warnings);
    }

    void noToTheFirstWarningStops()
    {
        Routed routed(BackendChoice::Auto);
        routed.builtin->running = true;
        routed.calc->running = true;
        ScriptedDialogs dialogs;
        dialogs.answers.enqueue(MessageAnswer::No);
        // The first warning is answered No, so the call returns true and the second warning is
        // never shown.
        QVERIFY(ConfirmExcelClosed(*routed.router, dialogs, {"/books/b.xls", "/books/a.xlsx"}));
        QCOMPARE(dialogs.messages(), QStringList{RunningText(ApplicationFamily::LibreOffice)});
    }
};

QTEST_GUILESS_MAIN(TestBackendRouter)
#include "tst_backendrouter.moc"
