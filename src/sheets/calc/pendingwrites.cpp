#include "sheets/calc/pendingwrites.h"

#include "engine/blockaddress.h"
#include "sheets/calc/unoerror.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XSheetCellRangeContainer.hpp>
#include <com/sun/star/table/CellRangeAddress.hpp>

#include <map>
#include <utility>

namespace padwell::calc
{

using namespace com::sun::star;
using com::sun::star::uno::Reference;

namespace
{

// Rows and columns are 1-based here and 0-based in Calc.
Reference<table::XCellRange> cellRange(const Reference<sheet::XSpreadsheet>& sheet, int top,
                                       int left, int bottom, int right)
{
    return sheet->getCellRangeByPosition(left - 1, top - 1, right - 1, bottom - 1);
}

void setFormat(const Reference<table::XCellRange>& range, sal_Int32 key)
{
    Reference<beans::XPropertySet>(range, uno::UNO_QUERY_THROW)
        ->setPropertyValue("NumberFormat", uno::Any(key));
}

void setContents(const Reference<table::XCellRange>& range,
                 const uno::Sequence<uno::Sequence<uno::Any>>& rows)
{
    Reference<sheet::XCellRangeData>(range, uno::UNO_QUERY_THROW)->setDataArray(rows);
}

} // namespace

PendingWrites::Cell* PendingWrites::cellFor(const Reference<sheet::XSpreadsheet>& sheet, int row,
                                            int column)
{
    if (m_cells.isEmpty()) {
        m_sheet = sheet;
        m_top = row;
        m_left = column;
        m_width = 0;
        m_cells.append(Cell());
        return &m_cells.last();
    }
    if (sheet.get() != m_sheet.get())
        return nullptr;
    const int count = int(m_cells.size());
    if (row == rowOf(count - 1) && column == columnOf(count - 1))
        return &m_cells.last();
    // The next cell in the row, or the first of the next row; a new row is begun only
    // when it fits whole.
    const bool rowGoesOn = row == rowOf(count - 1) && column == columnOf(count - 1) + 1 &&
                           (m_width > 0 ? column < m_left + m_width : count < MaxCells);
    const bool nextRow = row == rowOf(count - 1) + 1 && column == m_left &&
                         columnOf(count - 1) == m_left + width() - 1 && count + width() <= MaxCells;
    if (!rowGoesOn && !nextRow)
        return nullptr;
    if (nextRow)
        m_width = width();
    m_cells.append(Cell());
    return &m_cells.last();
}

bool PendingWrites::addFormat(const Reference<sheet::XSpreadsheet>& sheet, int row, int column,
                              sal_Int32 key, sal_Int32 previous)
{
    Cell* cell = cellFor(sheet, row, column);
    if (!cell || cell->format)
        return false;
    cell->format = key;
    cell->previousFormat = previous;
    cell->contentFirst = cell->content.has_value();
    return true;
}

bool PendingWrites::addContent(const Reference<sheet::XSpreadsheet>& sheet, int row, int column,
                               const uno::Any& content)
{
    Cell* cell = cellFor(sheet, row, column);
    if (!cell || cell->content)
        return false;
    cell->content = content;
    return true;
}

std::optional<QList<PendingWrites::Position>>
PendingWrites::gapTo(const Reference<sheet::XSpreadsheet>& sheet, int row, int column) const
{
    if (m_cells.isEmpty() || sheet.get() != m_sheet.get() || column < m_left)
        return std::nullopt;
    const int count = int(m_cells.size());
    const int lastRow = rowOf(count - 1);
    const int lastColumn = columnOf(count - 1);
    QList<Position> gap;
    if (row == lastRow) {
        const bool fits =
            m_width > 0 ? column < m_left + m_width : count + (column - lastColumn) <= MaxCells;
        if (column <= lastColumn + 1 || !fits)
            return std::nullopt;
        for (int c = lastColumn + 1; c < column; ++c)
            gap.append({row, c});
        return gap;
    }
    if (row != lastRow + 1)
        return std::nullopt;
    // The last row is filled to the rectangle's width, which the first row fixes, and
    // the next one begun, whole only if it fits.
    const int rowLength = width();
    const int filled = count + (m_left + rowLength - 1 - lastColumn);
    if (column >= m_left + rowLength || filled + rowLength > MaxCells)
        return std::nullopt;
    for (int c = lastColumn + 1; c < m_left + rowLength; ++c)
        gap.append({lastRow, c});
    for (int c = m_left; c < column; ++c)
        gap.append({row, c});
    if (gap.isEmpty())
        return std::nullopt;
    return gap;
}

void PendingWrites::addKept(int row, int column, const uno::Any& content)
{
    Cell* cell = cellFor(m_sheet, row, column);
    if (!cell || cell->content || cell->format)
        return;
    cell->content = content;
    cell->kept = true;
}

void PendingWrites::send(const Reference<lang::XMultiServiceFactory>& document)
{
    if (m_cells.isEmpty())
        return;
    // Whatever happens below, these writes have been made or refused.
    const PendingWrites run = std::exchange(*this, PendingWrites());
    const int count = int(run.m_cells.size());
    // A cell's stored content does not depend on its format, so the formats may go
    // first, and they do: Calc stores a text into a cell of the text format with a
    // third less work than into one of the standard format. The contents follow,
    // piece after piece in the order of the writes.
    run.sendFormats(document, 0, count, Formats::New);
    for (int from = 0; from < count;) {
        if (!run.m_cells.at(from).content) {
            ++from;
            continue;
        }
        const int to = run.contentPieceEnd(from);
        try {
            run.sendContents(from, to);
        } catch (const uno::Exception&) {
            run.sendFormats(document, from, count, Formats::Previous);
            run.sendOneByOne(from);
            return;
        }
        from = to + 1;
    }
}

// The last cell of the piece starting at `from`: whole rows that have contents in
// every cell, or else the cells with contents that follow in from's row.
int PendingWrites::contentPieceEnd(int from) const
{
    const int count = int(m_cells.size());
    const int rowLength = width();
    const auto rowFull = [&](int start) {
        if (start + rowLength > count)
            return false;
        for (int i = start; i < start + rowLength; ++i)
            if (!m_cells.at(i).content)
                return false;
        return true;
    };
    if (columnOf(from) == m_left) {
        int end = from;
        while (rowFull(end))
            end += rowLength;
        if (end > from)
            return end - 1;
    }
    int to = from;
    while (to + 1 < count && rowOf(to + 1) == rowOf(from) && m_cells.at(to + 1).content)
        ++to;
    return to;
}

// Cells from..to form a rectangle: one row's part, or whole rows.
void PendingWrites::sendContents(int from, int to) const
{
    const int top = rowOf(from);
    const int bottom = rowOf(to);
    const int left = columnOf(from);
    const int right = top == bottom ? columnOf(to) : m_left + width() - 1;
    const int columns = right - left + 1;
    uno::Sequence<uno::Sequence<uno::Any>> rows(bottom - top + 1);
    for (int r = 0; r < rows.getLength(); ++r) {
        uno::Sequence<uno::Any> row(columns);
        for (int c = 0; c < columns; ++c)
            row.getArray()[c] = *m_cells.at(from + r * columns + c).content;
        rows.getArray()[r] = std::move(row);
    }
    setContents(cellRange(m_sheet, top, left, bottom, right), rows);
}

// Sends the new or the previous formats of the cells from..to-1 that are given one:
// each row's runs of one format, joined with the same run in the rows below into one
// area, and the areas of one format in one call.
void PendingWrites::sendFormats(const Reference<lang::XMultiServiceFactory>& document, int from,
                                int to, Formats which) const
{
    const auto keyOf = [&](int index) -> std::optional<sal_Int32> {
        const Cell& cell = m_cells.at(index);
        if (!cell.format)
            return std::nullopt;
        return which == Formats::New ? *cell.format : cell.previousFormat;
    };
    struct Area {
        sal_Int32 key;
        int top, left, bottom, right;
    };
    QList<Area> areas;
    QList<int> above; // the areas reaching the previous row, left to right
    QList<int> reaching;
    int nextAbove = 0;
    for (int first = from; first < to;) {
        const int row = rowOf(first);
        if (first == from || rowOf(first - 1) != row) {
            above = std::exchange(reaching, {});
            nextAbove = 0;
        }
        const std::optional<sal_Int32> key = keyOf(first);
        int last = first;
        while (last + 1 < to && rowOf(last + 1) == row && keyOf(last + 1) == key)
            ++last;
        if (key) {
            const int left = columnOf(first);
            const int right = columnOf(last);
            while (nextAbove < above.size() && areas.at(above.at(nextAbove)).left < left)
                ++nextAbove;
            const int joined = nextAbove < above.size() ? above.at(nextAbove) : -1;
            if (joined >= 0 && areas.at(joined).left == left && areas.at(joined).right == right &&
                areas.at(joined).key == *key) {
                areas[joined].bottom = row;
                reaching.append(joined);
            } else {
                reaching.append(int(areas.size()));
                areas.append({*key, row, left, row, right});
            }
        }
        first = last + 1;
    }
    // Calc takes many areas in one call about as quickly as one area.
    std::map<sal_Int32, QList<const Area*>> byKey;
    for (const Area& area : std::as_const(areas))
        byKey[area.key].append(&area);
    std::optional<sal_Int16> sheetIndex;
    for (const auto& [key, parts] : byKey) {
        if (parts.size() == 1) {
            const Area& area = *parts.first();
            setFormat(cellRange(m_sheet, area.top, area.left, area.bottom, area.right), key);
            continue;
        }
        if (!sheetIndex)
            sheetIndex = Reference<sheet::XCellRangeAddressable>(m_sheet, uno::UNO_QUERY_THROW)
                             ->getRangeAddress()
                             .Sheet;
        uno::Sequence<table::CellRangeAddress> addresses(parts.size());
        for (qsizetype i = 0; i < parts.size(); ++i) {
            const Area& area = *parts.at(i);
            addresses.getArray()[i] = {*sheetIndex, area.left - 1, area.top - 1, area.right - 1,
                                       area.bottom - 1};
        }
        const Reference<sheet::XSheetCellRangeContainer> ranges(
            document->createInstance("com.sun.star.sheet.SheetCellRanges"), uno::UNO_QUERY_THROW);
        ranges->addRangeAddresses(addresses, false);
        Reference<beans::XPropertySet>(ranges, uno::UNO_QUERY_THROW)
            ->setPropertyValue("NumberFormat", uno::Any(key));
    }
}

void PendingWrites::sendOneByOne(int from) const
{
    for (int i = from; i < int(m_cells.size()); ++i) {
        const Cell& cell = m_cells.at(i);
        if (cell.kept)
            continue;
        const Reference<table::XCellRange> range =
            cellRange(m_sheet, rowOf(i), columnOf(i), rowOf(i), columnOf(i));
        const auto writeContent = [&] {
            const uno::Sequence<uno::Any> row(&*cell.content, 1);
            setContents(range, uno::Sequence<uno::Sequence<uno::Any>>(&row, 1));
        };
        try {
            RefusedAsArrayPart([&] {
                if (cell.content && cell.contentFirst)
                    writeContent();
                if (cell.format)
                    setFormat(range, *cell.format);
                if (cell.content && !cell.contentFirst)
                    writeContent();
            });
        } catch (Error& failure) {
            // The failure reaches the engine at a later call, on another cell: the
            // refused one is named here.
            const QString sheetName =
                toQString(Reference<container::XNamed>(m_sheet, uno::UNO_QUERY_THROW)->getName());
            const CellArea at{rowOf(i), columnOf(i), rowOf(i), columnOf(i)};
            failure.atCell(BlockAddress{sheetName, {at}}.toString());
            throw;
        }
    }
}

} // namespace padwell::calc
