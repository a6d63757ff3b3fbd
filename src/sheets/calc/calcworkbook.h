#pragma once

// A workbook loaded in a Calc office. Internal to the Calc back-end.

#include "automation.h"
#include "calcdocument.h"
#include "calcworksheet.h"

#include <memory>

namespace padwell::calc {

class CalcWorkbook : public Workbook {
public:
    CalcWorkbook(std::shared_ptr<CalcDocument> document, QString name);

    QString name() const override { return m_name; }
    QList<std::shared_ptr<Worksheet>> worksheets() override;
    std::shared_ptr<Worksheet> activeSheet() override;

    CalcDocument& document() { return *m_document; }
    std::shared_ptr<CalcWorksheet> worksheetNamed(const QString& name);

private:
    QList<std::shared_ptr<CalcWorksheet>> calcSheets();

    std::shared_ptr<CalcDocument> m_document;
    QString m_name;
    // Kept across calls, so a sheet's bands outlive one walk's list of sheets.
    QList<std::shared_ptr<CalcWorksheet>> m_sheets;
};

} // namespace padwell::calc
