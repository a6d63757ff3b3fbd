// The built-in engine through the automation surface: server, instance, workbooks,
// worksheets, saving, and the view hook a window plugs in.

#include "sheets/builtin/builtinapplication.h"
#include "sheets/builtin/builtinserver.h"
#include "sheets/builtin/builtinworkbook.h"
#include "sheets/builtin/builtinworksheet.h"
#include "sheets/builtin/workbookdocument.h"
#include "support/workbookfixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace padwell;
using namespace padwell::builtin;

// Lets FormatSupport be a QTest data column in formatsByName_data.
Q_DECLARE_METATYPE(padwell::FormatSupport)

namespace
{

// A workbook whose sheets are a worksheet, a chart sheet and another worksheet, with
// the given active tab; the relationships use a prefix other than r.
WorkbookFixture::Parts mixedSheets(int activeTab)
{
    // The first target is absolute ("/xl/...") and the other two are relative to xl/, so the
    // engine must resolve both forms; Ids are plain "a", "b" and "c".
    const QByteArray rels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"a\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
        "Target=\"/xl/worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"b\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/chartsheet\" "
        "Target=\"chartsheets/sheet1.xml\"/>"
        "<Relationship Id=\"c\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
        "Target=\"worksheets/sheet2.xml\"/>"
        "</Relationships>";
    // activeTab counts every tab, chart included: 0 is Data, 1 is Chart, 2 is More.
    const QByteArray workbook =
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:rel=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<bookViews><workbookView activeTab=\"" +
        QByteArray::number(activeTab) +
        "\"/></bookViews><sheets>"
        "<sheet name=\"Data\" sheetId=\"1\" rel:id=\"a\"/><sheet name=\"Chart\" sheetId=\"2\" "
        "rel:id=\"b\"/>"
        "<sheet name=\"More\" sheetId=\"3\" rel:id=\"c\"/></sheets></workbook>";
    // Maps each package entry name to its bytes; the content types declare only the workbook part.
    return {
        {QStringLiteral("[Content_Types].xml"),
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Override PartName=\"/xl/workbook.xml\" "
         "ContentType=\"application/"
         "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/></Types>"},
        {QStringLiteral("_rels/.rels"),
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"r\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
         "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {QStringLiteral("xl/workbook.xml"), workbook},
        {QStringLiteral("xl/_rels/workbook.xml.rels"), rels},
        {QStringLiteral("xl/worksheets/sheet1.xml"),
         WorkbookFixture::sheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>")},
        {QStringLiteral("xl/chartsheets/sheet1.xml"),
         "<chartsheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"/>"},
        {QStringLiteral("xl/worksheets/sheet2.xml"),
         WorkbookFixture::sheet(
             "<row r=\"3\"><c r=\"B3\" t=\"inlineStr\"><is><t>x</t></is></c></row>")},
    };
}

// Test view: show adds the instance's workbook count to a counter the test owns, and promptRange
// always returns the fixed answer given at construction.
class FakeView : public InstanceView
{
public:
    explicit FakeView(int& shown, std::optional<Range> answer)
        : m_shown(shown), m_answer(std::move(answer))
    {
    }
    void show(BuiltinApplication& application) override { m_shown += application.workbookCount(); }
    std::optional<Range> promptRange(const QString&) override { return m_answer; }

private:
    // Held by reference, so the caller's int has to outlive the view.
    int& m_shown;
    std::optional<Range> m_answer;
};

} // namespace

class TestBuiltinSurface : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Named by the tab, e.g. make(2) writes "mixed2.xlsx" into m_dir; calling again with the same
    // tab writes the same path again.
    QString make(int activeTab)
    {
        const QString path = m_dir.filePath(QStringLiteral("mixed%1.xlsx").arg(activeTab));
        WorkbookFixture::write(path, mixedSheets(activeTab));
        return path;
    }

private slots:
    void serverMakesNewHiddenInstances()
    {
        BuiltinServer server;
        const auto first = server.createInstance();
        const auto second = server.createInstance();
        // Each call gives a separate instance, starting hidden and named after the server's
        // application name.
        QVERIFY(first != second);
        QVERIFY(!first->isVisible());
        QCOMPARE(first->name(), server.applicationName());
        QVERIFY(first->name() != QLatin1String("Microsoft Excel"));
        // attachRunning must throw: this server offers no running instance to attach to.
        QVERIFY_THROWS_EXCEPTION(Error, server.attachRunning());
    }

    void worksheetsSkipChartSheets()
    {
        BuiltinServer server;
        const auto app = server.createInstance();
        // Tab 2 is More, the third tab; worksheets() drops the chart sheet, so the active sheet is
        // worksheet index 1.
        app->openWorkbook(make(2));
        QCOMPARE(app->workbookCount(), 1);
        const auto book = app->workbook(1);
        QCOMPARE(book->name(), QStringLiteral("mixed2.xlsx"));
        const auto sheets = book->worksheets();
        QCOMPARE(sheets.size(), 2);
        QCOMPARE(sheets.at(0)->name(), QStringLiteral("Data"));
        QCOMPARE(sheets.at(1)->name(), QStringLiteral("More"));
        QCOMPARE(book->activeSheet(), sheets.at(1));
        // The used range covers only B3, row 3, column 2, the sole cell in sheet2.xml.
        QCOMPARE(sheets.at(1)->usedRange(), (CellArea{3, 2, 3, 2}));
        QCOMPARE(sheets.at(1)->text(3, 2), QStringLiteral("x"));
        QVERIFY(sheets.at(1)->holdsText(3, 2));
        // A1 holds the number 1, not text.
        QVERIFY(!sheets.at(0)->holdsText(1, 1));
        // Workbooks count from 1, so 2 lies past the only open workbook.
        QVERIFY_THROWS_EXCEPTION(Error, app->workbook(2));
    }

    void activeChartSheetIsNoWorksheet()
    {
        BuiltinServer server;
        const auto app = server.createInstance();
        // Tab 1 is the chart sheet, so asking for the active worksheet must throw and name "Chart"
        // in quotes.
        app->openWorkbook(make(1));
        try {
            app->workbook(1)->activeSheet();
            QFAIL("a chart sheet was returned");
        } catch (const Error& e) {
            QVERIFY(e.description().contains(QStringLiteral("\"Chart\"")));
        }
        const auto document =
            std::static_pointer_cast<BuiltinWorkbook>(app->workbook(1))->documentPointer();
        // The document below the surface still lists all three sheets, the chart sheet among them
        // with its kind.
        QCOMPARE(document->sheets().size(), 3);
        QCOMPARE(document->sheets().at(1).kind, SheetKind::ChartSheet);
    }

    void formatsByName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<FormatSupport>("support");

        // Extensions are matched without regard to case, as "A.XLSX" shows.
        for (const char* name : {"a.xlsx", "a.xlsm", "a.xltx", "a.xltm", "A.XLSX"})
            QTest::newRow(name) << name << FormatSupport::OpensAndSaves;
        // Opening such a file explains the refusal.
        for (const char* name : {"a.xls", "a.xlsb", "a.ods", "a.csv", "a", "a.xlsx.xls"})
            QTest::newRow(name) << name << FormatSupport::Unknown;
    }

    void formatsByName()
    {
        QFETCH(QString, path);
        QTEST(BuiltinServer().formatSupport(path), "support");
    }

    // The engine writes back the package it read, so a name of another extension would
    // hold a workbook of the wrong kind: it is refused, and nothing is written.
    void savesInTheFormatItOpened_data()
    {
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("saves");

        QTest::newRow("xlsx as xlsx") << "book.xlsx"
                                      << "out.xlsx" << true;
        QTest::newRow("xlsx as XLSX") << "book.xlsx"
                                      << "OUT.XLSX" << true;
        QTest::newRow("xlsm as xlsm") << "book.xlsm"
                                      << "out.xlsm" << true;
        QTest::newRow("xlsx as xlsm") << "book.xlsx"
                                      << "out.xlsm" << false;
        QTest::newRow("xlsm as xlsx") << "book.xlsm"
                                      << "out.xlsx" << false;
        QTest::newRow("xlsx as xls") << "book.xlsx"
                                     << "out.xls" << false;
        QTest::newRow("xlsx as ods") << "book.xlsx"
                                     << "out.ods" << false;
    }

    void savesInTheFormatItOpened()
    {
        QFETCH(QString, opened);
        QFETCH(QString, target);
        QFETCH(bool, saves);
        QTemporaryDir dir;
        const QString source = dir.filePath(opened);
        WorkbookFixture::write(source, mixedSheets(0));
        const QString saved = dir.filePath(target);

        BuiltinServer server;
        const auto app = server.createInstance();
        app->openWorkbook(source);
        const auto book = app->workbook(1);
        // canSaveAs has to agree with whether saveAs then succeeds.
        QCOMPARE(book->canSaveAs(saved), saves);
        // "0042" keeps its leading zeros only as text, so reading it back shows the edit was saved
        // along with its text kind.
        book->worksheets().first()->setLiteralText(1, 1, QStringLiteral("0042"));
        if (!saves) {
            QVERIFY_THROWS_EXCEPTION(Error, book->saveAs(saved));
            // Only the opened file may remain: a refused save writes no output and no temporary
            // file.
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{opened});
            return;
        }
        book->saveAs(saved);
        const auto reader = server.createInstance();
        reader->openWorkbook(saved);
        QCOMPARE(reader->workbook(1)->worksheets().first()->text(1, 1), QStringLiteral("0042"));
    }

    // Saved over the file it came from, a workbook that another program changed
    // meanwhile is refused, and the other program's file stays.
    void savingOverItsFileRefusesAChangedFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("book.xlsx");
        WorkbookFixture::write(path, mixedSheets(0));
        BuiltinServer server;
        const auto app = server.createInstance();
        app->openWorkbook(path);
        const auto book = app->workbook(1);
        book->worksheets().first()->setLiteralText(1, 1, QStringLiteral("0042"));
        // Writing the file again with another active tab changes it on disk after it was opened,
        // while the book in memory holds its own edit.
        WorkbookFixture::write(path, mixedSheets(2));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray theirs = file.readAll();
        file.close();

        // Saving over the opened path must throw and leave the other program's bytes exactly as
        // they were.
        QVERIFY_THROWS_EXCEPTION(Error, book->saveAs(path));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), theirs);
    }

    void viewShowsAndAnswersTheBlockPrompt()
    {
        int shown = 0;
        std::shared_ptr<Application> app;
        // The server calls this factory with the application to get its view; it reads workbook 1,
        // so a workbook is opened before the instance is made visible.
        BuiltinServer server([&](BuiltinApplication& application) -> std::unique_ptr<InstanceView> {
            const auto sheet = application.builtinWorkbook(1)->worksheets().first();
            // The view's answer is A1:B2 on the first worksheet.
            return std::make_unique<FakeView>(shown, Range(sheet, {CellArea{1, 1, 2, 2}}));
        });
        app = server.createInstance();
        app->openWorkbook(make(0));
        app->setVisible(true);
        QVERIFY(app->isVisible());
        // show added the workbook count, and one workbook is open.
        QCOMPARE(shown, 1);
        // inputRange hands back the view's answer to the prompt.
        const auto block = app->inputRange(QStringLiteral("Highlight a block of cells with mouse"));
        QVERIFY(block);
        QCOMPARE(block->areas().first(), (CellArea{1, 1, 2, 2}));
    }

    void withoutAViewThereIsNoBlock()
    {
        // No factory is given: making the instance visible still succeeds, but no view can answer,
        // so inputRange returns an empty result.
        BuiltinServer server;
        const auto app = server.createInstance();
        app->setVisible(true);
        QVERIFY(app->isVisible());
        QVERIFY(!app->inputRange(QStringLiteral("Highlight a block of cells with mouse")));
    }
};

QTEST_GUILESS_MAIN(TestBuiltinSurface)
#include "tst_builtinsurface.moc"
