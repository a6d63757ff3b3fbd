#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

// Small workbooks built by the tests from XML strings, and a look into saved ones.
namespace WorkbookFixture
{

using Parts = QList<QPair<QString, QByteArray>>; // entry name, bytes (in order)

// Zips the parts (deflated) into `path`.
void write(const QString& path, const Parts& parts);

// The five-part skeleton: content types, package and workbook relationships, a
// workbook with one sheet per XML given (named Sheet1, Sheet2...), plus styles and
// shared strings when given (empty: left out). `workbookExtra` goes after <sheets>.
Parts workbook(const QList<QByteArray>& sheets, const QByteArray& styles = {},
               const QByteArray& sharedStrings = {}, const QByteArray& workbookExtra = {});

// A <worksheet> around the given <sheetData> content.
QByteArray sheet(const QByteArray& sheetData, const QByteArray& before = {});

// Every entry of a zip: name -> bytes, as stored (compressed) or unpacked.
QMap<QString, QByteArray> entries(const QString& path, bool compressed = false);
QList<QString> entryNames(const QString& path);

} // namespace WorkbookFixture
