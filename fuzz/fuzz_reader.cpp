// libFuzzer target for the built-in engine's reader: the bytes are a workbook file.
// Every stored cell of every worksheet is read as the walks read it (displayed text,
// value, text test); a document that opens is then changed in one cell and saved, and
// the saved file opened again, so the splicing writer meets the same odd input.
//
// A failure the engine reports (padwell::Error) is the expected answer to bad input;
// anything else (a crash, a sanitizer report, another exception) is a finding.

#include "sheetpart.h"
#include "workbookdocument.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>

using padwell::builtin::SheetKind;
using padwell::builtin::WorkbookDocument;

namespace {

QString scratchPath(const char* name)
{
    return QDir::temp().filePath(
        QStringLiteral("padwell-fuzz-%1-%2.xlsx").arg(QCoreApplication::applicationPid()).arg(name));
}

bool writeFile(const QString& path, const uint8_t* data, size_t size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
           && file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size);
}

// Reads every stored cell; answers one of them, to change, or {0, 0}.
std::pair<int, int> readEverything(const WorkbookDocument& document)
{
    std::pair<int, int> someCell{0, 0};
    int sheetToChange = -1;
    for (int sheet : document.worksheetIndexes()) {
        (void)document.usedRange(sheet);
        document.sheetPart(sheet).forEachCell([&](int row, int column) {
            (void)document.text(sheet, row, column);
            (void)document.value(sheet, row, column);
            (void)document.holdsText(sheet, row, column);
            if (sheetToChange < 0) {
                sheetToChange = sheet;
                someCell = {row, column};
            }
        });
    }
    (void)document.activeSheetIndex();
    return someCell;
}

void exercise(const QString& input, const QString& output)
{
    std::pair<int, int> cell;
    int sheet = -1;
    {
        WorkbookDocument document(input);
        cell = readEverything(document);
        const QList<int> worksheets = document.worksheetIndexes();
        if (worksheets.isEmpty())
            return;
        sheet = worksheets.first();
        if (cell.first == 0)
            cell = {1, 1};
        document.setNumberFormat(sheet, cell.first, cell.second, QStringLiteral("@"));
        document.setLiteralText(sheet, cell.first, cell.second, QStringLiteral("00123"));
        document.setValue(sheet, cell.first + 1 <= 1048576 ? cell.first + 1 : 1, cell.second,
                          QStringLiteral("=1+1"));
        document.saveAs(output, WorkbookDocument::AfterSave::Close);
    }
    WorkbookDocument reopened(output);
    readEverything(reopened);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString input = scratchPath("in");
    static const QString output = scratchPath("out");
    if (!writeFile(input, data, size))
        return 0;
    try {
        exercise(input, output);
    } catch (const padwell::Error&) {
        // A clear refusal of bad input: what the reader must do.
    }
    QFile::remove(output);
    return 0;
}
