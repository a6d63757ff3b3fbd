/*
 * Serves one sheet of a shared WorkbookDocument to Qt views, turning the view's rows and columns
 * from 0 into the document's rows and columns from 1 on every query. The grid's size is the
 * document's used range, padded up to MinimumRows and MinimumColumns, and it only ever grows:
 * refresh inserts rows or columns once the used range passes them and then repaints every cell,
 * while refreshCell repaints a single one. Text, alignment, number kind and the changed tint are
 * all asked of the document per call, so no cell value is kept here.
 */
#include "workbookwindow/sheetmodel.h"

#include "ground/a1reference.h"
#include "sheets/builtin/sheet/celldata.h"
#include "sheets/builtin/workbookdocument.h"

#include <QColor>

namespace padwell::builtin
{

namespace
{

// Every result is centred vertically; General and Left both end at the left-aligned return below.
Qt::Alignment qtAlignment(HorizontalAlignment alignment)
{
    switch (alignment) {
    case HorizontalAlignment::Right:
        return Qt::AlignRight | Qt::AlignVCenter;
    case HorizontalAlignment::Center:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case HorizontalAlignment::Left:
    case HorizontalAlignment::General:
        break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

} // namespace

SheetModel::SheetModel(std::shared_ptr<WorkbookDocument> document, int sheetIndex, QObject* parent)
    : QAbstractTableModel(parent), m_document(std::move(document)), m_sheet(sheetIndex)
{
    // used.bottom and used.right are the last used row and column from 1, so they serve as counts
    // directly: a used range ending at row 30 still gives 100 rows.
    const CellArea used = m_document->usedRange(m_sheet);
    m_rows = std::max(used.bottom, MinimumRows);
    m_columns = std::max(used.right, MinimumColumns);
    // Keeps the real last column, without the padding to MinimumColumns.
    m_usedColumns = used.right;
}

QColor SheetModel::changedTint()
{
    return QColor(255, 236, 153);
}

int SheetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int SheetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant SheetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    // The view's cell (0, 0) is the document's row 1, column 1.
    const int row = index.row() + 1;
    const int column = index.column() + 1;
    // A view must never fail to paint: a cell the model cannot render shows empty.
    try {
        switch (role) {
        case Qt::DisplayRole:
            return m_document->text(m_sheet, row, column);
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(qtAlignment(m_document->alignment(m_sheet, row, column)));
        // True only when a cell exists and its kind is Number; an empty cell gives false.
        case HoldsNumberRole: {
            const std::optional<CellData> cell = m_document->cell(m_sheet, row, column);
            return cell && cell->kind == CellData::Kind::Number;
        }
        case Qt::BackgroundRole:
            if (m_document->isChanged(m_sheet, row, column))
                return changedTint();
            return {};
        default:
            return {};
        }
    } catch (const std::exception&) {
        return {};
    }
}

QVariant SheetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Both headers centre their text; horizontal section 0 shows the letters of column 1, vertical
    // section 0 shows "1".
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return QString::fromLatin1(A1::columnLettersLatin1(section + 1));
    return QString::number(section + 1);
}

void SheetModel::refresh()
{
    const CellArea used = m_document->usedRange(m_sheet);
    m_usedColumns = used.right;
    // Rows are only added, never removed, so a shrinking used range keeps the grid. Positions are
    // from 0: with 100 rows and used.bottom 120, rows 100 to 119 are inserted.
    if (used.bottom > m_rows) {
        beginInsertRows({}, m_rows, used.bottom - 1);
        m_rows = used.bottom;
        endInsertRows();
    }
    if (used.right > m_columns) {
        beginInsertColumns({}, m_columns, used.right - 1);
        m_columns = used.right;
        endInsertColumns();
    }
    // Sent after any growth, so the bottom-right index already exists.
    emit dataChanged(index(0, 0), index(m_rows - 1, m_columns - 1));
}

void SheetModel::refreshCell(int row, int column)
{
    // Cells outside the grid are ignored.
    if (row < 1 || column < 1 || row > m_rows || column > m_columns)
        return;
    const QModelIndex cell = index(row - 1, column - 1);
    emit dataChanged(cell, cell);
}

} // namespace padwell::builtin
