// Every workbook of the shared corpus: real ones open, survive an unchanged save
// byte for byte and read the same after it; bad ones fail with one clear message.

#include "error.h"
#include "sheetpart.h"
#include "workbookdocument.h"
#include "workbookfixture.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>

using namespace padwell;
using namespace padwell::builtin;

namespace {

const QString kCorpus = QStringLiteral("../shared/corpus");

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
    QStringList lines;
    for (int sheet : document.worksheetIndexes()) {
        const SheetPart& part = document.sheetPart(sheet);
        part.forEachCell([&](int row, int column) {
            const CellValue value = document.value(sheet, row, column);
            lines.append(QStringLiteral("%1!%2,%3 %4|%5|%6")
                             .arg(sheet).arg(row).arg(column)
                             .arg(document.text(sheet, row, column))
                             .arg(int(value.type)).arg(value.text));
        });
    }
    return lines;
}

} // namespace

class TestBuiltinCorpus : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!QDir(kCorpus).exists())
            QSKIP("The shared corpus is not there");
    }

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
            WorkbookDocument document(path);
            before = dump(document);
            document.saveAs(saved, WorkbookDocument::AfterSave::Close);
        } catch (const Error& e) {
            QFAIL(qPrintable(e.description() + u' ' + e.detail()));
        }
        QCOMPARE(WorkbookFixture::entryNames(saved), WorkbookFixture::entryNames(path));
        const auto original = WorkbookFixture::entries(path, true);
        const auto copy = WorkbookFixture::entries(saved, true);
        for (auto it = original.cbegin(); it != original.cend(); ++it)
            QVERIFY2(copy.value(it.key()) == it.value(), qPrintable(it.key()));
        WorkbookDocument reopened(saved);
        QCOMPARE(dump(reopened), before);
    }

    void unreadableFileFailsCleanly_data()
    {
        QTest::addColumn<QString>("path");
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
            QVERIFY(e.description().contains(QFileInfo(path).fileName()));
        }
        QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestBuiltinCorpus)
#include "tst_builtincorpus.moc"
