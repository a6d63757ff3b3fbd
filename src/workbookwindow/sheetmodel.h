#pragma once

#include <QAbstractTableModel>

#include <memory>

namespace padwell::builtin
{

class WorkbookDocument;

// One worksheet as a grid, answered cell by cell from the workbook model: only the
// cells a view paints are ever asked for, so a sheet of a million cells costs
// nothing here. Rows and columns from 0 are sheet rows and columns from 1.
class SheetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // A spreadsheet shows empty rows and columns beyond its last cell.
    static constexpr int MinimumRows = 100;
    static constexpr int MinimumColumns = 26;
    // Whether the cell holds a number (dates are numbers): a number that does not fit
    // its column is drawn as "#" characters, a text runs on or is cut.
    static constexpr int HoldsNumberRole = Qt::UserRole + 1;

    SheetModel(std::shared_ptr<WorkbookDocument> document, int sheetIndex,
               QObject* parent = nullptr);

    int sheetIndex() const { return m_sheet; }
    WorkbookDocument& document() const { return *m_document; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The last column (from 1) that holds a cell: nothing lies to its right.
    int usedColumns() const { return m_usedColumns; }

    // The workbook changed: grow to its used range and repaint every cell.
    void refresh();
    // One cell (from 1) changed.
    void refreshCell(int row, int column);

    static QColor changedTint();

private:
    std::shared_ptr<WorkbookDocument> m_document;
    int m_sheet;
    int m_rows = MinimumRows;
    int m_columns = MinimumColumns;
    int m_usedColumns = 0;
};

} // namespace padwell::builtin
