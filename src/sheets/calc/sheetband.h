#pragma once

// What the walks read of a cell, fetched for many cells at once. Every per-cell call
// crosses a process boundary, so a band of whole rows is read in a few bulk calls and
// then answered from memory. Internal to the Calc back-end.

#include "engine/automation.h"
#include "ground/cellkey.h"
#include "sheets/calc/calcdocument.h"
#include "sheets/calc/cellkeymap.h"

#include <QList>

#include <com/sun/star/sheet/XSpreadsheet.hpp>

#include <vector>

namespace padwell::calc
{

struct CellEntry {
    QString display; // the displayed text
    CellValue value;
    bool holdsText = false;
    sal_Int32 formatKey = 0;
    // A formula may belong to an array, whose parts Calc refuses to overwrite one by one.
    bool isFormula = false;
    // The document's writesInCalc() when this was read: a formula's result is current
    // while it equals writesMade().
    int writesSeen = 0;
    // Written back as a data array, it stays exactly what it is: a number, or a text of
    // one plain paragraph, not a formula, without a note.
    bool rewritable = false;
    // Calc drops a note with the content a data array overwrites; such a cell is
    // written on its own, as typing into it would.
    bool hasNote = false;
};

// The content that writes a rewritable entry back as it is.
com::sun::star::uno::Any RewrittenContent(const CellEntry& entry);

// The number format of every cell of a sheet, as ranges sharing one format.
struct FormatMap {
    struct Part {
        sal_Int32 key = 0;
        QList<CellArea> areas;
    };
    QList<Part> parts;
    // Formats set through the back-end since the map was read, by CellKey.
    CellKeyMap<sal_Int32> changed;

    static FormatMap
    read(const com::sun::star::uno::Reference<com::sun::star::sheet::XSpreadsheet>& sheet);
    sal_Int32 keyAt(int row, int column) const;
    // The keys of every cell of `area`, row by row: for a band, in one pass over the
    // map's areas instead of one per cell.
    std::vector<sal_Int32> keysIn(const CellArea& area) const;
};

// Gives the entry a new number format: a number may now read as a date or a Boolean.
void SetEntryFormat(CalcDocument& document, CellEntry& entry, sal_Int32 key);

// A rectangle of cells, read in bulk.
class SheetBand
{
public:
    static SheetBand
    read(CalcDocument& document,
         const com::sun::star::uno::Reference<com::sun::star::sheet::XSpreadsheet>& sheet,
         const QString& sheetName, const FormatMap& formats, const CellArea& area);

    bool contains(int row, int column) const
    {
        return row >= m_area.top && row <= m_area.bottom && column >= m_area.left &&
               column <= m_area.right;
    }
    CellEntry& at(int row, int column)
    {
        return m_cells[size_t(row - m_area.top) * m_area.columnCount() + (column - m_area.left)];
    }

private:
    void
    readDisplays(CalcDocument& document,
                 const com::sun::star::uno::Reference<com::sun::star::sheet::XSpreadsheet>& sheet,
                 const QString& sheetName);

    CellArea m_area{1, 1, 0, 0};
    std::vector<CellEntry> m_cells;
};

// One cell read on its own, for cells changed since their band was read.
CellEntry ReadCell(CalcDocument& document,
                   const com::sun::star::uno::Reference<com::sun::star::sheet::XSpreadsheet>& sheet,
                   int row, int column);

// A formula cell's result read anew, once cells it may depend on were written; its
// number format is `key`, known already.
CellEntry
ReadFormulaResult(CalcDocument& document,
                  const com::sun::star::uno::Reference<com::sun::star::sheet::XSpreadsheet>& sheet,
                  int row, int column, sal_Int32 key);

// The plain conversion of a number to text: up to 15 significant digits, no format.
QString PlainNumberText(double value);

} // namespace padwell::calc
