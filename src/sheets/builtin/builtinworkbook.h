#pragma once

#include "engine/automation.h"

#include <memory>

namespace padwell::builtin
{

class BuiltinWorksheet;
class WorkbookDocument;

// A workbook opened by the built-in engine. The same worksheet objects are handed
// out on every call.
class BuiltinWorkbook : public Workbook
{
public:
    explicit BuiltinWorkbook(std::shared_ptr<WorkbookDocument> document);

    QString name() const override;
    QList<std::shared_ptr<Worksheet>> worksheets() override;
    // Fails when the active sheet is a chart or dialog sheet.
    std::shared_ptr<Worksheet> activeSheet() override;
    // The engine writes back the package it read, so only under a name of the
    // extension the workbook was opened with (letter case aside).
    bool canSaveAs(const QString& target) const override;
    // Closes the document (WorkbookDocument::AfterSave::Close), the cheapest save.
    void saveAs(const QString& target) override;

    // The model behind it, for the workbook window (changes, revert, save).
    WorkbookDocument& document() const { return *m_document; }
    const std::shared_ptr<WorkbookDocument>& documentPointer() const { return m_document; }
    // The worksheet object of a sheet index, or null when that sheet is no worksheet.
    std::shared_ptr<BuiltinWorksheet> worksheetAt(int sheetIndex) const;

private:
    std::shared_ptr<WorkbookDocument> m_document;
    QList<std::shared_ptr<BuiltinWorksheet>> m_sheets; // per sheet index; null for other kinds
};

} // namespace padwell::builtin
