#include "engine/cellblock.h"
#include "engine/instance.h"
#include "engine/nullautomation.h"
#include "ground/applicationtitle.h"
#include "support/memorybackend.h"
#include "support/scripteddialogs.h"

#include <QTest>

using namespace padwell;
using namespace padwell::test;

Q_DECLARE_METATYPE(padwell::MessageAnswer)

namespace
{

MemoryServer serverWithBook(const QString& path)
{
    MemoryServer server;
    WorkbookData book;
    book.addSheet("Sheet1").set(1, 1, MemoryCell::text("0012"));
    book.addSheet("Sheet2");
    server.files.insert(path, book);
    return server;
}

} // namespace

class TestInstance : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { SetApplicationTitle(QStringLiteral("Padwell Zero Changer")); }

    void probeDropsTheInstanceAndShowsNothing()
    {
        MemoryServer server;
        ScriptedDialogs dialogs;
        QVERIFY(ProbeExcelInstalled(server, dialogs));
        QCOMPARE(dialogs.shown.size(), 0);
        QCOMPARE(server.instances.size(), 1);
        QVERIFY(!server.instances.first()->isVisible());
    }

    void probeWithoutApplicationShowsError842001()
    {
        MemoryServer server;
        server.createFails = true;
        ScriptedDialogs dialogs;
        QVERIFY(!ProbeExcelInstalled(server, dialogs));

        QCOMPARE(dialogs.shown.size(), 1);
        const auto& box = dialogs.shown.first();
        QCOMPARE(box.text,
                 QStringLiteral(
                     "Error 842001. A normal instance of Excel could not be created.\r\n\r\n"
                     "1. Please make sure Excel is installed on this computer.\r\n\r\n"
                     "2. Please open Excel normally and make sure a blank spreadsheet opens "
                     "immediately without any interrupting window (such as an Excel file recovery "
                     "window).\r\n\r\n"
                     "3. Please make sure that when you double-click on a XLS or XLSX file that "
                     "Excel opens normally without any interrupting messages.\r\n\r\n"
                     "4. All versions of Excel are supported by this software except for the rare "
                     "Excel Starter and Student editions."));
        QCOMPARE(box.caption, QStringLiteral("Padwell Zero"));
        QCOMPARE(box.buttons, MessageButtons::Ok);
        QCOMPARE(box.icon, MessageIcon::None);
    }

    void excelIsRunning_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("attachFails");
        QTest::addColumn<bool>("expected");

        const QString genuine = MemoryServer::genuineName();
        QTest::newRow("none running") << false << genuine << false << false;
        QTest::newRow("genuine instance") << true << genuine << false << true;
        QTest::newRow("name differs in case") << true << genuine.toLower() << false << false;
        QTest::newRow("name with a trailing space") << true << genuine + ' ' << false << false;
        QTest::newRow("attach fails") << true << genuine << true << false;
    }

    void excelIsRunning()
    {
        QFETCH(bool, running);
        QFETCH(QString, name);
        QFETCH(bool, attachFails);
        MemoryServer server;
        server.running = running;
        server.runningName = name;
        server.attachFails = attachFails;
        QTEST(ExcelIsRunning(server), "expected");
        QCOMPARE(server.instances.size(), 0);
    }

    void confirmExcelClosed_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<MessageAnswer>("answer");
        QTest::addColumn<bool>("stop");
        QTest::addColumn<int>("boxes");

        QTest::newRow("none running: no warning") << false << MessageAnswer::No << false << 0;
        QTest::newRow("running, Yes goes on") << true << MessageAnswer::Yes << false << 1;
        QTest::newRow("running, No stops") << true << MessageAnswer::No << true << 1;
    }

    void confirmExcelClosed()
    {
        QFETCH(bool, running);
        QFETCH(MessageAnswer, answer);
        MemoryServer server;
        server.running = running;
        ScriptedDialogs dialogs;
        dialogs.answers.enqueue(answer);

        QTEST(ConfirmExcelClosed(server, dialogs), "stop");
        QTEST(int(dialogs.shown.size()), "boxes");
        if (dialogs.shown.isEmpty())
            return;
        const auto& box = dialogs.shown.first();
        QCOMPARE(box.text,
                 QStringLiteral("Excel may be open. It is recommended that you close Excel first.\r"
                                "Use Ctrl+Alt+Del > Task Manager > EXCEL.EXE if necessary.\r\n\r\n"
                                "Would you like to proceed anyway?"));
        QCOMPARE(box.buttons, MessageButtons::YesNo);
        QCOMPARE(box.icon, MessageIcon::None);
        QCOMPARE(box.caption, ApplicationTitle());
    }

    void eachOpeningStartsANewHiddenInstance()
    {
        MemoryServer server = serverWithBook("/books/a.xlsx");
        server.running = true;

        const auto first = OpenWorkbookInNewExcel(server, "/books/a.xlsx");
        const auto second = OpenWorkbookInNewExcel(server, "/books/a.xlsx");

        QCOMPARE(server.instances.size(), 2);
        QVERIFY(first != second);
        for (const auto& instance : {first, second}) {
            QVERIFY(!instance->isVisible());
            QCOMPARE(instance->workbookCount(), 1);
            QCOMPARE(instance->workbook(1)->name(), QString("a.xlsx"));
        }
    }

    void openingAMissingFileFails()
    {
        MemoryServer server = serverWithBook("/books/a.xlsx");
        try {
            OpenWorkbookInNewExcel(server, "/books/missing.xlsx");
            QFAIL("a missing file opened");
        } catch (const Error& e) {
            QVERIFY2(e.description().contains("Cannot find '/books/missing.xlsx'"),
                     qPrintable(e.description()));
        }
    }

    void selectCellBlock_data()
    {
        QTest::addColumn<bool>("scripted");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<int>("areas");

        QTest::newRow("two areas") << true << false << "Sheet2" << 2;
        QTest::newRow("cancel") << true << true << "" << 0;
        QTest::newRow("failing prompt") << false << false << "" << 0;
        QTest::newRow("unknown sheet fails") << true << false << "Nowhere" << 0;
    }

    void selectCellBlock()
    {
        QFETCH(bool, scripted);
        QFETCH(bool, cancel);
        QFETCH(QString, sheet);
        QFETCH(int, areas);

        MemoryServer server = serverWithBook("/books/a.xlsx");
        if (scripted && cancel)
            server.blockAnswers.enqueue(std::nullopt);
        else if (scripted)
            server.blockAnswers.enqueue(
                BlockAnswer{sheet, {CellArea{1, 1, 3, 1}, CellArea{5, 3, 6, 4}}});
        const auto instance = OpenWorkbookInNewExcel(server, "/books/a.xlsx");

        const std::optional<Range> block = SelectCellBlock(*instance);

        QCOMPARE(server.prompts.size(), 1);
        QCOMPARE(server.prompts.first().text, QString("Highlight a block of cells with mouse"));
        QCOMPARE(block.has_value(), areas > 0);
        if (block) {
            QCOMPARE(block->areaCount(), areas);
            QCOMPARE(block->worksheet().name(), sheet);
        }
    }

    void nullServerFailsEveryCallCleanly()
    {
        NullAutomationServer server;
        ScriptedDialogs dialogs;
        QVERIFY(!ProbeExcelInstalled(server, dialogs));
        QCOMPARE(dialogs.shown.size(), 1);
        QVERIFY(!ExcelIsRunning(server));
        try {
            OpenWorkbookInNewExcel(server, "/books/a.xlsx");
            QFAIL("the null back-end opened a workbook");
        } catch (const Error& e) {
            QCOMPARE(e.description(),
                     QString("No spreadsheet application is available to open workbooks."));
        }
    }
};

QTEST_APPLESS_MAIN(TestInstance)
#include "tst_instance.moc"
