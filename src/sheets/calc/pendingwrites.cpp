#include "pendingwrites.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>

#include <utility>

namespace padwell::calc {

using namespace com::sun::star;
using com::sun::star::uno::Reference;

namespace {

// Columns are 1-based here and 0-based in Calc.
Reference<table::XCellRange> rowPart(const Reference<sheet::XSpreadsheet>& sheet, int row, int first, int last)
{
    return sheet->getCellRangeByPosition(first - 1, row - 1, last - 1, row - 1);
}

void setFormat(const Reference<table::XCellRange>& range, sal_Int32 key)
{
    Reference<beans::XPropertySet>(range, uno::UNO_QUERY_THROW)->setPropertyValue("NumberFormat", uno::Any(key));
}

void setContents(const Reference<table::XCellRange>& range, const uno::Sequence<uno::Any>& contents)
{
    const uno::Sequence<uno::Sequence<uno::Any>> rows(&contents, 1);
    Reference<sheet::XCellRangeData>(range, uno::UNO_QUERY_THROW)->setDataArray(rows);
}

} // namespace

PendingWrites::Cell* PendingWrites::cellFor(const Reference<sheet::XSpreadsheet>& sheet, int row, int column)
{
    if (m_cells.isEmpty()) {
        m_sheet = sheet;
        m_row = row;
        m_firstColumn = column;
        m_cells.append(Cell());
        return &m_cells.last();
    }
    if (sheet.get() != m_sheet.get() || row != m_row)
        return nullptr;
    const int lastColumn = m_firstColumn + int(m_cells.size()) - 1;
    if (column == lastColumn)
        return &m_cells.last();
    if (column != lastColumn + 1)
        return nullptr;
    m_cells.append(Cell());
    return &m_cells.last();
}

bool PendingWrites::addFormat(const Reference<sheet::XSpreadsheet>& sheet, int row, int column, sal_Int32 key)
{
    Cell* cell = cellFor(sheet, row, column);
    if (!cell || cell->format)
        return false;
    cell->format = key;
    cell->contentFirst = cell->content.has_value();
    return true;
}

bool PendingWrites::addContent(const Reference<sheet::XSpreadsheet>& sheet, int row, int column, const uno::Any& content)
{
    Cell* cell = cellFor(sheet, row, column);
    if (!cell || cell->content)
        return false;
    cell->content = content;
    return true;
}

void PendingWrites::send()
{
    if (m_cells.isEmpty())
        return;
    // Whatever happens below, these writes have been made or refused.
    const PendingWrites run = std::exchange(*this, PendingWrites());
    const int count = int(run.m_cells.size());
    // A cell's stored content does not depend on its format, so each part of
    // neighbouring contents goes in one call and the formats follow.
    for (int from = 0; from < count;) {
        if (!run.m_cells.at(from).content) {
            ++from;
            continue;
        }
        int to = from;
        while (to + 1 < count && run.m_cells.at(to + 1).content)
            ++to;
        uno::Sequence<uno::Any> contents(to - from + 1);
        for (int i = from; i <= to; ++i)
            contents.getArray()[i - from] = *run.m_cells.at(i).content;
        try {
            setContents(rowPart(run.m_sheet, run.m_row, run.m_firstColumn + from, run.m_firstColumn + to), contents);
        } catch (const uno::Exception&) {
            run.sendFormats(0, from - 1);
            run.sendOneByOne(from);
            return;
        }
        from = to + 1;
    }
    run.sendFormats(0, count - 1);
}

void PendingWrites::sendFormats(int from, int to) const
{
    for (int first = from; first <= to;) {
        const std::optional<sal_Int32> key = m_cells.at(first).format;
        int last = first;
        while (last + 1 <= to && m_cells.at(last + 1).format == key)
            ++last;
        if (key)
            setFormat(rowPart(m_sheet, m_row, m_firstColumn + first, m_firstColumn + last), *key);
        first = last + 1;
    }
}

void PendingWrites::sendOneByOne(int from) const
{
    for (int i = from; i < int(m_cells.size()); ++i) {
        const Cell& cell = m_cells.at(i);
        const int column = m_firstColumn + i;
        const Reference<table::XCellRange> range = rowPart(m_sheet, m_row, column, column);
        if (cell.content && cell.contentFirst)
            setContents(range, uno::Sequence<uno::Any>(&*cell.content, 1));
        if (cell.format)
            setFormat(range, *cell.format);
        if (cell.content && !cell.contentFirst)
            setContents(range, uno::Sequence<uno::Any>(&*cell.content, 1));
    }
}

} // namespace padwell::calc
