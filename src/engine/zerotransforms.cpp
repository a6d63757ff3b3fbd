#include "zerotransforms.h"

namespace padwell {

namespace {

const QChar Zero = u'0';
const QString TextFormat = QStringLiteral("@");

void requireRuleLength(const QString& text)
{
    if (text.size() > MaxRuleTextLength)
        throw Error::overflow();
}

bool readsTextFormatted(ZeroOperation operation, ChangeScope scope)
{
    return operation == ZeroOperation::AddLeading
           || (operation == ZeroOperation::RemoveLeading && scope != ChangeScope::CellBlock);
}

QString changedText(const Cell& cell, ZeroOperation operation, const ZeroCount& count,
                    ChangeScope scope)
{
    // The block scope's remove rules work on the content, not on its display, so a
    // number shown as 00042 there loses nothing.
    const bool fromValue = scope == ChangeScope::CellBlock && !IsAddKind(operation);
    const QString source = fromValue ? cell.value().text : cell.text();
    switch (operation) {
    case ZeroOperation::AddLeading:
        return count.zerosText + source;
    case ZeroOperation::AddEnding:
        return source + count.zerosText;
    case ZeroOperation::RemoveLeading:
        return RemoveLeadingZeros(source, count.n);
    case ZeroOperation::RemoveEnding:
        return RemoveEndingZeros(source, count.n);
    }
    return source;
}

void changeSheetCells(Worksheet& sheet, ZeroOperation operation, const ZeroCount& count,
                      ChangeScope scope)
{
    // The walk starts at A1 even when the used range starts further in: the cells
    // outside it are empty and skipped by the emptiness test.
    const CellArea used = sheet.usedRange();
    for (int row = 1; row <= used.bottom; ++row)
        for (int column = 1; column <= used.right; ++column)
            ChangeCell(Cell(sheet, row, column), operation, count, scope);
}

} // namespace

bool IsAddKind(ZeroOperation operation)
{
    return operation == ZeroOperation::AddLeading || operation == ZeroOperation::AddEnding;
}

QString RemoveLeadingZeros(const QString& text, qint32 n)
{
    if (n <= 0)
        return text;
    requireRuleLength(text);
    qsizetype dropped = 0;
    while (dropped < text.size() && dropped < n && text.at(dropped) == Zero)
        ++dropped;
    return text.mid(dropped);
}

QString RemoveEndingZeros(const QString& text, qint32 n)
{
    if (n <= 0)
        return text;
    requireRuleLength(text);
    qsizetype kept = text.size();
    while (kept > 0 && text.size() - kept < n && text.at(kept - 1) == Zero)
        --kept;
    return text.left(kept);
}

void ChangeCell(const Cell& cell, ZeroOperation operation, const ZeroCount& count,
                ChangeScope scope)
{
    const QString tested = scope == ChangeScope::CellBlock ? cell.value().text : cell.text();
    if (tested.isEmpty())
        return;
    if (readsTextFormatted(operation, scope))
        cell.setNumberFormat(TextFormat);
    const QString text = changedText(cell, operation, count, scope);
    // Typed input would turn a text such as 000123 in a General cell into the number
    // 123, destroying the very zeros the user kept. Text stays text.
    if (cell.holdsText())
        cell.setLiteralText(text);
    else
        cell.setValue(text);
}

void ChangeWorkbookCells(Workbook& workbook, ZeroOperation operation, const ZeroCount& count)
{
    for (const std::shared_ptr<Worksheet>& sheet : workbook.worksheets())
        changeSheetCells(*sheet, operation, count, ChangeScope::EntireWorkbook);
}

void ChangeActiveSheetCells(Workbook& workbook, ZeroOperation operation, const ZeroCount& count)
{
    const std::shared_ptr<Worksheet> sheet = workbook.activeSheet();
    if (!sheet)
        throw Error(ErrorNumber::ObjectNotSupported,
                    QStringLiteral("The active sheet is not a worksheet."));
    changeSheetCells(*sheet, operation, count, ChangeScope::ActiveSheet);
}

void ChangeBlockCells(const Range& block, ZeroOperation operation, const ZeroCount& count)
{
    // Rows and columns are counted separately, so no block is too large to walk.
    for (const CellArea& area : block.areas())
        for (int row = area.top; row <= area.bottom; ++row)
            for (int column = area.left; column <= area.right; ++column)
                ChangeCell(block.cell(row, column), operation, count, ChangeScope::CellBlock);
}

} // namespace padwell
