/*
 * Reads a block of a Calc sheet into CellEntry values, together with the number formats that type
 * them. FormatMap::read takes the sheet's non-standard format areas once, and keyAt and keysIn
 * look up keys in them, preferring the entries in `changed`. SheetBand::read fetches the band's
 * contents in one data-array call, flags formula, rich-text and annotated cells from three content
 * queries, and then fills the displays, rendering through the chart data provider only those it
 * cannot take from the value. ReadCell and ReadFormulaResult read a single cell the same way, with
 * XText giving its display.
 */
#include "sheets/calc/sheetband.h"

#include "ground/a1reference.h"
#include "sheets/calc/unostrings.h"

#include <QDate>
#include <QLocale>

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/chart2/data/XDataSequence.hpp>
#include <com/sun/star/chart2/data/XTextualDataSequence.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/sheet/CellFlags.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XCellRangesQuery.hpp>
#include <com/sun/star/sheet/XSheetCellRanges.hpp>
#include <com/sun/star/sheet/XUniqueCellFormatRangesSupplier.hpp>
#include <com/sun/star/table/CellContentType.hpp>
#include <com/sun/star/table/CellRangeAddress.hpp>
#include <com/sun/star/text/XText.hpp>

#include <algorithm>
#include <cmath>

namespace padwell::calc
{

using namespace com::sun::star;
using com::sun::star::uno::Reference;

namespace
{

// Calc counts days from 30 December 1899, as the 1900 system does from March 1900 on.
QString dateText(double serial)
{
    // floor drops the time of day, so a serial of 2.5 gives 1 January 1900 and -0.5 gives 29
    // December 1899; the date is shown in the default locale's short format.
    const QDate date = QDate(1899, 12, 30).addDays(qint64(std::floor(serial)));
    return QLocale().toString(date, QLocale::ShortFormat);
}

// getDataArray gives a number (also a formula's numeric result) as double, a text as
// string, an empty cell as the empty string and an error as void.
// Calc keeps no Boolean or date type: the number format makes a number one.
void setNumber(CalcDocument& document, CellValue& value, double number, sal_Int32 key)
{
    const FormatInfo& format = document.formatInfo(key);
    value.number = number;
    // isLogical is tested before isDate, so a format flagged as both makes a Boolean.
    if (format.isLogical) {
        value.type = CellValue::Type::Boolean;
        // Any nonzero number reads as TRUE, 2 as well as 1, while value.number keeps the number
        // itself.
        value.text = number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    } else if (format.isDate) {
        value.type = CellValue::Type::Date;
        value.text = dateText(number);
    } else {
        value.type = CellValue::Type::Number;
        value.text = PlainNumberText(number);
    }
}

CellEntry makeEntry(CalcDocument& document, const uno::Any& data, QString display, sal_Int32 key)
{
    CellEntry entry;
    entry.display = std::move(display);
    entry.formatKey = key;
    entry.writesSeen = document.writesInCalc();
    CellValue& value = entry.value;
    double number = 0;
    rtl::OUString text;
    // The number test comes first, so a formula's numeric result is a number; an empty string or
    // any other kind of value leaves `value` as it was default-constructed.
    if (data >>= number) {
        setNumber(document, value, number, key);
    } else if ((data >>= text) && !text.isEmpty()) {
        value.type = CellValue::Type::Text;
        value.text = toQString(text);
        entry.holdsText = true;
    } else if (!data.hasValue()) {
        value.type = CellValue::Type::Error;
        // An error takes its text from `display`, the string the caller passes in.
        value.text = entry.display;
    }
    return entry;
}

} // namespace

// Only the numeric kinds are retyped from their stored number under the new key, so 1 becomes TRUE
// under a logical format and a plain 1 again under the standard one; texts and errors keep their
// value and only the key changes.
void SetEntryFormat(CalcDocument& document, CellEntry& entry, sal_Int32 key)
{
    entry.formatKey = key;
    switch (entry.value.type) {
    case CellValue::Type::Number:
    case CellValue::Type::Date:
    case CellValue::Type::Boolean:
        setNumber(document, entry.value, entry.value.number, key);
        break;
    default:
        break;
    }
}

FormatMap FormatMap::read(const Reference<sheet::XSpreadsheet>& sheet)
{
    FormatMap map;
    const Reference<container::XIndexAccess> ranges =
        Reference<sheet::XUniqueCellFormatRangesSupplier>(sheet, uno::UNO_QUERY_THROW)
            ->getUniqueCellFormatRanges();
    for (sal_Int32 i = 0, count = ranges->getCount(); i < count; ++i) {
        // Each part is one list of areas whose NumberFormat is read once for the whole part; its
        // addresses are turned from 0-based into 1-based.
        const Reference<sheet::XSheetCellRanges> part(ranges->getByIndex(i), uno::UNO_QUERY_THROW);
        Part entry;
        Reference<beans::XPropertySet>(part, uno::UNO_QUERY_THROW)
            ->getPropertyValue("NumberFormat") >>= entry.key;
        // The standard format is what a cell without an entry has.
        if (entry.key == 0)
            continue;
        for (const table::CellRangeAddress& a : part->getRangeAddresses())
            entry.areas.append({int(a.StartRow) + 1, int(a.StartColumn) + 1, int(a.EndRow) + 1,
                                int(a.EndColumn) + 1});
        map.parts.append(entry);
    }
    return map;
}

sal_Int32 FormatMap::keyAt(int row, int column) const
{
    // Keys in `changed` come first; the parts are then scanned in order, the first area holding
    // the cell wins, and the cost grows with the number of areas.
    if (const sal_Int32* known = changed.find(cellKey(row, column)))
        return *known;
    for (const Part& part : parts)
        for (const CellArea& area : part.areas)
            if (row >= area.top && row <= area.bottom && column >= area.left &&
                column <= area.right)
                return part.key;
    return 0;
}

std::vector<sal_Int32> FormatMap::keysIn(const CellArea& area) const
{
    const int columns = area.columnCount();
    // Keys lie row by row: for rows 2 to 3 and columns 1 to 4, the cell at row 3, column 2 has
    // index (3 - 2) * 4 + (2 - 1) = 5; a cell in no area keeps 0.
    std::vector<sal_Int32> keys(size_t(area.rowCount()) * columns, 0);
    // Backwards, so that where areas overlap the first one wins, as in keyAt.
    for (auto part = parts.crbegin(); part != parts.crend(); ++part) {
        for (auto a = part->areas.crbegin(); a != part->areas.crend(); ++a) {
            const int top = std::max(a->top, area.top);
            const int bottom = std::min(a->bottom, area.bottom);
            const int left = std::max(a->left, area.left);
            const int right = std::min(a->right, area.right);
            // An area that misses the band leaves left > right or top > bottom after clipping, and
            // nothing is filled.
            for (int row = top; left <= right && row <= bottom; ++row)
                std::fill_n(keys.begin() + qsizetype(row - area.top) * columns + (left - area.left),
                            right - left + 1, part->key);
        }
    }
    // Changed keys override the areas cell by cell, as in keyAt.
    for (int row = area.top; row <= area.bottom; ++row)
        for (int column = area.left; column <= area.right; ++column)
            if (const sal_Int32* known = changed.find(cellKey(row, column)))
                keys[size_t(row - area.top) * columns + (column - area.left)] = *known;
    return keys;
}

SheetBand SheetBand::read(CalcDocument& document, const Reference<sheet::XSpreadsheet>& sheet,
                          const QString& sheetName, const FormatMap& formats, const CellArea& area)
{
    SheetBand band;
    band.m_area = area;
    const int rows = area.rowCount();
    const int columns = area.columnCount();
    const Reference<table::XCellRange> range =
        sheet->getCellRangeByPosition(area.left - 1, area.top - 1, area.right - 1, area.bottom - 1);
    const uno::Sequence<uno::Sequence<uno::Any>> data =
        Reference<sheet::XCellRangeData>(range, uno::UNO_QUERY_THROW)->getDataArray();
    const Reference<sheet::XCellRangesQuery> query(range, uno::UNO_QUERY_THROW);
    const uno::Sequence<table::CellRangeAddress> formulaAreas =
        query->queryContentCells(sheet::CellFlags::FORMULA)->getRangeAddresses();
    // Texts with several paragraphs, fields or formatting of their own: written back,
    // they would keep only their plain text.
    const uno::Sequence<table::CellRangeAddress> richAreas =
        query->queryContentCells(sheet::CellFlags::FORMATTED)->getRangeAddresses();
    const uno::Sequence<table::CellRangeAddress> notedAreas =
        query->queryContentCells(sheet::CellFlags::ANNOTATION)->getRangeAddresses();

    const std::vector<sal_Int32> keys = formats.keysIn(area);
    band.m_cells.reserve(size_t(rows) * columns);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            CellEntry entry =
                makeEntry(document, data[r][c], QString(), keys[size_t(r) * columns + c]);
            // Empty and error cells are never rewritable; the marks below also clear the flag for
            // formulas, rich texts and annotated cells.
            entry.rewritable = entry.value.type != CellValue::Type::Empty &&
                               entry.value.type != CellValue::Type::Error;
            band.m_cells.push_back(std::move(entry));
        }
    }
    // The query results are 0-based sheet addresses, shifted by one for band.at.
    const auto mark = [&](const uno::Sequence<table::CellRangeAddress>& areas, const auto& change) {
        for (const table::CellRangeAddress& a : areas)
            for (sal_Int32 row = a.StartRow; row <= a.EndRow; ++row)
                for (sal_Int32 column = a.StartColumn; column <= a.EndColumn; ++column)
                    change(band.at(int(row) + 1, int(column) + 1));
    };
    mark(formulaAreas, [](CellEntry& entry) {
        entry.isFormula = true;
        entry.rewritable = false;
    });
    mark(richAreas, [](CellEntry& entry) { entry.rewritable = false; });
    mark(notedAreas, [](CellEntry& entry) {
        entry.hasNote = true;
        entry.rewritable = false;
    });
    // Displays come last because readDisplays needs the isFormula flags set by the marks.
    band.readDisplays(document, sheet, sheetName);
    return band;
}

// A text shows as it is where its format has no text section, and an empty cell shows
// nothing; every other display is Calc's to render. The chart data provider renders
// many cells through their number formats in one call, as XText does one cell at a
// time. Rendering costs about as much per cell as reading the band, so where few
// columns hold the cells it must render (the numbers of a list of texts), it is asked
// for each such column's stretch of them; else for the whole band at once.
void SheetBand::readDisplays(CalcDocument& document, const Reference<sheet::XSpreadsheet>& sheet,
                             const QString& sheetName)
{
    const int rows = m_area.rowCount();
    const int columns = m_area.columnCount();
    std::vector<char> unknown(m_cells.size(), 0);
    qint64 unknownCount = 0;
    for (size_t i = 0; i < m_cells.size(); ++i) {
        CellEntry& entry = m_cells[i];
        // Empty non-formula cells keep an empty display; a formula is always rendered, whatever
        // its result.
        if (!entry.isFormula && entry.value.type == CellValue::Type::Empty)
            continue;
        if (!entry.isFormula && entry.value.type == CellValue::Type::Text &&
            document.formatInfo(entry.formatKey).showsTextAsIs) {
            entry.display = entry.value.text;
            continue;
        }
        // Numbers, dates, Booleans, errors, formulas, and texts under a format with a text section
        // all wait for Calc to render them.
        unknown[i] = 1;
        ++unknownCount;
    }
    // One column's or the whole band's rows from `top` to `bottom`.
    const auto render = [&](int top, int bottom, int left, int right) {
        const QString address = QStringLiteral("$%1.$%2$%3:$%4$%5")
                                    .arg(QuotedSheetName(sheetName), A1::columnLetters(left))
                                    .arg(top)
                                    .arg(A1::columnLetters(right))
                                    .arg(bottom);
        const Reference<chart2::data::XDataSequence> sequence =
            document.dataProvider()->createDataSequenceByRangeRepresentation(toOUString(address));
        // Hidden cells are included so that the sequence keeps one entry per cell of the
        // rectangle, which the positional lookup below relies on.
        Reference<beans::XPropertySet>(sequence, uno::UNO_QUERY_THROW)
            ->setPropertyValue("IncludeHiddenCells", uno::Any(true));
        const uno::Sequence<rtl::OUString> shown =
            Reference<chart2::data::XTextualDataSequence>(sequence, uno::UNO_QUERY_THROW)
                ->getTextualData();
        const int height = bottom - top + 1;
        // When the count differs from the rectangle's cells the positions cannot be relied on, and
        // each unknown cell is read on its own through XText instead.
        const bool complete = shown.getLength() == height * (right - left + 1);
        // The sequence runs column by column.
        for (int column = left; column <= right; ++column) {
            for (int row = top; row <= bottom; ++row) {
                const size_t index = size_t(row - m_area.top) * columns + (column - m_area.left);
                // Cells already known are left as they are, so rendering the whole band touches
                // only the unknown ones.
                if (!unknown[index])
                    continue;
                // Within the sequence, cell (row, column) sits at (column - left) * height + (row
                // - top): with top 5, bottom 7 and left 2, row 6 of column 3 is at 1 * 3 + 1 = 4.
                m_cells[index].display =
                    complete ? toQString(shown[(column - left) * height + (row - top)])
                             : toQString(Reference<text::XText>(
                                             sheet->getCellByPosition(column - 1, row - 1),
                                             uno::UNO_QUERY_THROW)
                                             ->getString());
            }
        }
    };
    if (unknownCount == 0)
        return;
    constexpr int MaxStretches = 16;
    struct Stretch {
        int column, top, bottom;
    };
    QList<Stretch> stretches;
    // The scan stops once a seventeenth stretch is found, which already decides for the whole
    // band.
    for (int c = 0; c < columns && stretches.size() <= MaxStretches; ++c) {
        int first = -1;
        int last = -1;
        // A column's stretch runs from its first to its last unknown row and takes in the known
        // cells between them.
        for (int r = 0; r < rows; ++r) {
            if (unknown[size_t(r) * columns + c]) {
                if (first < 0)
                    first = r;
                last = r;
            }
        }
        if (first >= 0)
            stretches.append({m_area.left + c, m_area.top + first, m_area.top + last});
    }
    // The whole band goes in one call when more than 16 columns need rendering or at least half
    // its cells do: in 100 rows of 4 columns, one numeric column gives 2 * 100 < 400 and one call
    // for that column, while three give 600 >= 400 and one call for the band.
    if (stretches.size() > MaxStretches || 2 * unknownCount >= qint64(rows) * columns) {
        render(m_area.top, m_area.bottom, m_area.left, m_area.right);
        return;
    }
    for (const Stretch& stretch : std::as_const(stretches))
        render(stretch.top, stretch.bottom, stretch.column, stretch.column);
}

namespace
{

// One cell's content and display, read on their own; its number format is `key`.
CellEntry readOne(CalcDocument& document, const Reference<table::XCell>& cell, sal_Int32 key)
{
    const uno::Sequence<uno::Sequence<uno::Any>> data =
        Reference<sheet::XCellRangeData>(cell, uno::UNO_QUERY_THROW)->getDataArray();
    const QString display =
        toQString(Reference<text::XText>(cell, uno::UNO_QUERY_THROW)->getString());
    return makeEntry(document, data[0][0], display, key);
}

} // namespace

CellEntry ReadCell(CalcDocument& document, const Reference<sheet::XSpreadsheet>& sheet, int row,
                   int column)
{
    const Reference<table::XCell> cell = sheet->getCellByPosition(column - 1, row - 1);
    sal_Int32 key = 0;
    // The key comes from the cell's own NumberFormat property, not from a FormatMap.
    Reference<beans::XPropertySet>(cell, uno::UNO_QUERY_THROW)->getPropertyValue("NumberFormat") >>=
        key;
    CellEntry entry = readOne(document, cell, key);
    // Unlike in SheetBand::read, isFormula comes from the cell's content type, and the rich-text
    // and note flags are not read.
    entry.isFormula = cell->getType() == table::CellContentType_FORMULA;
    return entry;
}

CellEntry ReadFormulaResult(CalcDocument& document, const Reference<sheet::XSpreadsheet>& sheet,
                            int row, int column, sal_Int32 key)
{
    // The key is the caller's and isFormula is set without asking Calc; only the content and
    // display are read.
    CellEntry entry = readOne(document, sheet->getCellByPosition(column - 1, row - 1), key);
    entry.isFormula = true;
    return entry;
}

uno::Any RewrittenContent(const CellEntry& entry)
{
    // Only texts go back as strings; numbers, dates and Booleans all go back as their stored
    // number, so a date goes back as its serial.
    if (entry.value.type == CellValue::Type::Text)
        return uno::Any(toOUString(entry.value.text));
    return uno::Any(entry.value.number);
}

QString PlainNumberText(double value)
{
    // %g with 15 digits gives the shortest form; the exponent is written as the
    // spreadsheet writes it (1E+20).
    QString text = QString::number(value, 'g', 15);
    const qsizetype e = text.indexOf(u'e');
    // Only the exponent letter changes: 1e+20 becomes 1E+20, and 0.1 + 0.2 gives 0.3, since 15
    // digits round away the last binary error.
    if (e >= 0)
        text[e] = u'E';
    return text;
}

} // namespace padwell::calc
