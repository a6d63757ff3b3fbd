#pragma once

// A worksheet of a Calc document. Reads are answered from bands read in bulk; every
// write goes to Calc at once, in the caller's order, and makes Calc the authority for
// that one cell again. Internal to the Calc back-end.

#include "automation.h"
#include "calcdocument.h"
#include "sheetband.h"

#include <QHash>
#include <QSet>

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/text/XText.hpp>

#include <memory>
#include <optional>

namespace padwell::calc {

class CalcWorksheet : public Worksheet {
public:
    CalcWorksheet(std::shared_ptr<CalcDocument> document,
                  com::sun::star::uno::Reference<com::sun::star::sheet::XSpreadsheet> sheet, QString name);

    QString name() const override { return m_name; }
    CellArea usedRange() override;
    QString text(int row, int column) override;
    CellValue value(int row, int column) override;
    bool holdsText(int row, int column) override;
    void setNumberFormat(int row, int column, const QString& format) override;
    void setValue(int row, int column, const QString& typed) override;
    void setLiteralText(int row, int column, const QString& text) override;

    const com::sun::star::uno::Reference<com::sun::star::sheet::XSpreadsheet>& sheet() const { return m_sheet; }

private:
    // The remote objects of the cell last written, reused while the caller stays on it.
    struct HeldCell {
        int row = 0;
        int column = 0;
        com::sun::star::uno::Reference<com::sun::star::table::XCell> cell;
        com::sun::star::uno::Reference<com::sun::star::text::XText> text;
        com::sun::star::uno::Reference<com::sun::star::beans::XPropertySet> properties;
    };

    CellEntry& entry(int row, int column);
    HeldCell& held(int row, int column);
    const com::sun::star::uno::Reference<com::sun::star::text::XText>& heldText(int row, int column);
    const com::sun::star::uno::Reference<com::sun::star::beans::XPropertySet>& heldProperties(int row, int column);
    // The cell's content changed: only Calc knows now what it reads.
    void forget(int row, int column);
    void refuseLockedCell(int row, int column);

    std::shared_ptr<CalcDocument> m_document;
    com::sun::star::uno::Reference<com::sun::star::sheet::XSpreadsheet> m_sheet;
    QString m_name;
    std::optional<CellArea> m_usedAtFirstRead;  // bands never reach beyond it
    std::optional<FormatMap> m_formats;
    std::optional<SheetBand> m_band;
    QSet<qint64> m_written;
    QHash<qint64, CellEntry> m_reread;
    CellEntry m_empty;
    HeldCell m_held;
    std::optional<bool> m_protected;
};

} // namespace padwell::calc
