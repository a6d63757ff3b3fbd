// libFuzzer target for the built-in engine's reader. An input that starts like a zip
// is a workbook file; any other input is the XML of the only worksheet of a small
// fixed workbook, so mutations reach the sheet reader without having to keep a
// zip's checksums right. Every stored cell of every worksheet is read as the walks read it
// (displayed text, value, text test); a document that opens is then changed in one cell and saved,
// and the saved file opened again, so the splicing writer meets the same odd input.
//
// A failure the engine reports (padwell::Error) is the expected answer to bad input;
// anything else (a crash, a sanitizer report, another exception) is a finding.

#include "sheets/builtin/sheet/sheetpart.h"
#include "sheets/builtin/workbookdocument.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

using padwell::builtin::SheetKind;
using padwell::builtin::WorkbookDocument;

namespace
{

QString scratchPath(const char* name)
{
    return QDir::temp().filePath(QStringLiteral("padwell-fuzz-%1-%2.xlsx")
                                     .arg(QCoreApplication::applicationPid())
                                     .arg(name));
}

// Shared strings and number formats for the sheet's cells to point at.
const char* const SkeletonParts[][2] = {
    {"[Content_Types].xml",
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
     "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
     "<Default Extension=\"rels\" "
     "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
     "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
     "<Override PartName=\"/xl/workbook.xml\" "
     "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
     "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
     "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
     "<Override PartName=\"/xl/styles.xml\" "
     "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
     "<Override PartName=\"/xl/sharedStrings.xml\" "
     "ContentType=\"application/"
     "vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
     "</Types>"},
    {"_rels/.rels",
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
     "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
     "<Relationship Id=\"rId1\" "
     "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
     "Target=\"xl/workbook.xml\"/>"
     "</Relationships>"},
    {"xl/workbook.xml",
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
     "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
     "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
     "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
    {"xl/_rels/workbook.xml.rels",
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
     "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
     "<Relationship Id=\"rId1\" "
     "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
     "Target=\"worksheets/sheet1.xml\"/>"
     "<Relationship Id=\"rId2\" "
     "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
     "Target=\"styles.xml\"/>"
     "<Relationship Id=\"rId3\" "
     "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
     "Target=\"sharedStrings.xml\"/>"
     "</Relationships>"},
    {"xl/styles.xml",
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
     "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
     "<numFmts count=\"3\"><numFmt numFmtId=\"164\" formatCode=\"00000\"/>"
     "<numFmt numFmtId=\"165\" formatCode=\"[h]:mm:ss;@\"/>"
     "<numFmt numFmtId=\"166\" formatCode=\"#,##0.00_);[Red]\\(#,##0.00\\)\"/></numFmts>"
     "<fonts count=\"1\"><font/></fonts><fills count=\"1\"><fill/></fills><borders "
     "count=\"1\"><border/></borders>"
     "<cellXfs count=\"5\"><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/>"
     "<xf numFmtId=\"166\"/><xf numFmtId=\"14\"/></cellXfs></styleSheet>"},
    {"xl/sharedStrings.xml",
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
     "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"2\" "
     "uniqueCount=\"2\">"
     "<si><t>000123</t></si><si><r><t>rich </t></r><r><t xml:space=\"preserve\"> "
     "run</t></r></si></sst>"},
};

// A workbook around the given sheet XML, stored without compression.
bool writeWorkbook(const QString& path, const uint8_t* sheet, size_t size)
{
    int error = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    auto add = [&](const char* name, const void* bytes, size_t length) {
        zip_source_t* source = zip_source_buffer(archive, bytes, length, 0);
        const zip_int64_t index = zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            return;
        }
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
    };
    for (const auto& part : SkeletonParts)
        add(part[0], part[1], std::strlen(part[1]));
    add("xl/worksheets/sheet1.xml", sheet, size);
    return zip_close(archive) == 0;
}

bool writeFile(const QString& path, const uint8_t* data, size_t size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size);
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
    const bool isZip = size >= 4 && std::memcmp(data, "PK\3\4", 4) == 0;
    if (!(isZip ? writeFile(input, data, size) : writeWorkbook(input, data, size)))
        return 0;
    try {
        exercise(input, output);
    } catch (const padwell::Error&) {
        // A clear refusal of bad input: what the reader must do.
    }
    QFile::remove(output);
    return 0;
}
