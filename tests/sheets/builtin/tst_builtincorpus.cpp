// Every workbook of the shared corpus: real ones open, survive an unchanged save
// byte for byte and read the same after it; bad ones fail with one clear message.

#include "ground/error.h"
#include "sheets/builtin/sheet/sheetpart.h"
#include "sheets/builtin/workbookdocument.h"
#include "support/workbookfixture.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace padwell;
using namespace padwell::builtin;

namespace
{

const QString kCorpus = QStringLiteral("../shared/corpus");

// Walks the named corpus folder and all its subfolders for regular files, then sorts the paths so
// data rows come out in a fixed order whatever order the directory walk returns. A folder that is
// not there yields an empty list.
QStringList filesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(kCorpus + u'/' + folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    files.sort();
    return files;
}

// Every stored cell's displayed text and plain value, sheet by sheet.
QStringList dump(const WorkbookDocument& document)
{
    // Each line reads like "0!3,2 text|type|value": sheet, row, column, then displayed text, the
    // numeric value type and the plain value text, so two dumps differ when any of these changes.
    QStringList lines;
    for (int sheet : document.worksheetIndexes()) {
        const SheetPart& part = document.sheetPart(sheet);
        part.forEachCell([&](int row, int column) {
            const CellValue value = document.value(sheet, row, column);
            lines.append(QStringLiteral("%1!%2,%3 %4|%5|%6")
                             .arg(sheet)
                             .arg(row)
                             .arg(column)
                             .arg(document.text(sheet, row, column))
                             .arg(int(value.type))
                             .arg(value.text));
        });
    }
    return lines;
}

} // namespace

// Qt Test runs the slots in declaration order, so the rewriting test fills m_rewritten before the
// second-reader test reads it; that order has to be kept.
class TestBuiltinCorpus : public QObject
{
    Q_OBJECT

    // The outputs of the rewriting walk, for the second reader: original -> output.
    QTemporaryDir m_outputs;
    // One pair per data row of the rewriting test. The output files sit in m_outputs, which lives
    // as long as the test object, so they still exist when the second reader runs.
    QList<QPair<QString, QString>> m_rewritten;

private slots:
    void initTestCase()
    {
        if (!QDir(kCorpus).exists())
            QSKIP("The shared corpus is not there");
    }

    // One row per file under "real", named by its path relative to the corpus so a failure names
    // the workbook.
    void realWorkbookSurvivesUnchangedSave_data()
    {
        QTest::addColumn<QString>("path");
        for (const QString& path : filesBelow(QStringLiteral("real")))
            QTest::newRow(qPrintable(QDir(kCorpus).relativeFilePath(path))) << path;
    }

    void realWorkbookSurvivesUnchangedSave()
    {
        QFETCH(QString, path);
        QTemporaryDir dir;
        const QString saved = dir.filePath(QFileInfo(path).fileName());
        QStringList before;
        try {
            // Opening, dumping and saving stay inside the try, so an engine error becomes a test
            // failure showing both description and detail instead of an escaping exception.
            WorkbookDocument document(path);
            before = dump(document);
            document.saveAs(saved, WorkbookDocument::AfterSave::Close);
        } catch (const Error& e) {
            QFAIL(qPrintable(e.description() + u' ' + e.detail()));
        }
        // Same entry names first, then each original entry compared with the copy's; a name
        // missing from the copy yields an empty value, which matches only an empty original.
        QCOMPARE(WorkbookFixture::entryNames(saved), WorkbookFixture::entryNames(path));
        const auto original = WorkbookFixture::entries(path, true);
        const auto copy = WorkbookFixture::entries(saved, true);
        for (auto it = original.cbegin(); it != original.cend(); ++it)
            QVERIFY2(copy.value(it.key()) == it.value(), qPrintable(it.key()));
        // Reading the saved file back must give the same dump, so the save keeps what a reader
        // sees and not just the bytes.
        WorkbookDocument reopened(saved);
        QCOMPARE(dump(reopened), before);
    }

    // What the add-leading walk with no zeros does: every non-empty cell becomes
    // text-formatted and gets its own displayed text back as text.
    void realWorkbookSurvivesRewritingEveryCell_data() { realWorkbookSurvivesUnchangedSave_data(); }

    void realWorkbookSurvivesRewritingEveryCell()
    {
        QFETCH(QString, path);
        // Flattens the relative path, e.g. "real/a/b.xlsx" becomes "real_a_b.xlsx", so files from
        // different subfolders cannot overwrite each other in the one output folder.
        const QString saved =
            m_outputs.filePath(QDir(kCorpus).relativeFilePath(path).replace(u'/', u'_'));
        m_rewritten.append({path, saved});
        QStringList expected;
        {
            WorkbookDocument document(path);
            for (int sheet : document.worksheetIndexes()) {
                // Coordinates are collected first and edited afterwards, so the sheet's cells are
                // not changed while forEachCell is still walking them.
                QList<QPair<int, int>> cells;
                document.sheetPart(sheet).forEachCell([&](int row, int column) {
                    cells.append({row, column});
                });
                for (const auto& [row, column] : cells) {
                    const QString text = document.text(sheet, row, column);
                    if (text.isEmpty())
                        continue;
                    try {
                        // "@" is the text number format; it is set before the value so the
                        // displayed text is written back as text.
                        document.setNumberFormat(sheet, row, column, QStringLiteral("@"));
                        document.setValue(sheet, row, column, text);
                        expected.append(QStringLiteral("%1!%2,%3 %4")
                                            .arg(sheet)
                                            .arg(row)
                                            .arg(column)
                                            .arg(text));
                    } catch (const Error& e) {
                        // A refused edit passes only inside a locked area; such cells never reach
                        // expected, so the reopened workbook is not checked for them.
                        QVERIFY2(document.sheetPart(sheet).lockedArea(row, column),
                                 qPrintable(e.description()));
                    }
                }
            }
            // The document is closed by the inner block's end, so the reopen below sees only the
            // saved file.
            document.saveAs(saved, WorkbookDocument::AfterSave::Close);
        }
        WorkbookDocument reopened(saved);
        QStringList actual;
        for (const QString& line : std::as_const(expected)) {
            // Only the part before the first space is parsed, because the text may itself hold
            // spaces: "0!3,2" split on '!' and ',' gives sheet 0, row 3, column 2.
            const QStringList head =
                line.section(u' ', 0, 0).split(QRegularExpression(QStringLiteral("[!,]")));
            const int sheet = head.at(0).toInt(), row = head.at(1).toInt(),
                      column = head.at(2).toInt();
            actual.append(QStringLiteral("%1!%2,%3 %4")
                              .arg(sheet)
                              .arg(row)
                              .arg(column)
                              .arg(reopened.text(sheet, row, column)));
            QVERIFY(reopened.holdsText(sheet, row, column));
        }
        QCOMPARE(actual, expected);
    }

    // openpyxl opens what the engine wrote whenever it opened the original.
    void secondReaderOpensEveryRewrittenWorkbook()
    {
        // Runs after the rewriting test in the same process; run on its own, the list is empty and
        // the test skips.
        if (m_rewritten.isEmpty())
            QSKIP("no workbook was rewritten in this run");
        QProcess reader;
        reader.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(SECOND_READER)});
        if (!reader.waitForStarted())
            QSKIP("python3 is not installed");
        // Each line is "original<TAB>output"; closing the write channel ends the script's input so
        // it can finish.
        for (const auto& [original, output] : std::as_const(m_rewritten))
            reader.write((original + u'\t' + output + u'\n').toUtf8());
        reader.closeWriteChannel();
        QVERIFY(reader.waitForFinished(-1));
        const QString errors = QString::fromUtf8(reader.readAllStandardError());
        // A missing openpyxl is a skip rather than a failure, recognised by Python's import error
        // on stderr.
        if (errors.contains(QStringLiteral("No module named 'openpyxl'")))
            QSKIP("openpyxl is not installed (scripts/deps.sh --test installs it)");
        // Passing needs both exit code 0 and empty stdout; any printed line counts as a reported
        // problem.
        QCOMPARE(reader.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(reader.readAllStandardOutput()), QString());
    }

    void unreadableFileFailsCleanly_data()
    {
        QTest::addColumn<QString>("path");
        // Files that are damaged and files of other formats must fail the same way.
        for (const QString& folder : {QStringLiteral("bad"), QStringLiteral("other-formats")})
            for (const QString& path : filesBelow(folder))
                QTest::newRow(qPrintable(QDir(kCorpus).relativeFilePath(path))) << path;
    }

    void unreadableFileFailsCleanly()
    {
        QFETCH(QString, path);
        QTemporaryDir dir;
        try {
            WorkbookDocument document(path);
            document.saveAs(dir.filePath(QStringLiteral("out.xlsx")));
            QFAIL("opened");
        } catch (const Error& e) {
            qInfo().noquote() << QFileInfo(path).fileName() << "->" << e.description();
            // The message has to name the file, so a user can tell which workbook could not be
            // read.
            QVERIFY(e.description().contains(QFileInfo(path).fileName()));
        }
        // Hidden files count too: a failed open or save may leave nothing behind in the target
        // folder, not even a hidden temporary.
        QVERIFY(QDir(dir.path())
                    .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)
                    .isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestBuiltinCorpus)
#include "tst_builtincorpus.moc"
