#pragma once

#include "formula/cellsource.h"
#include "formula/names.h"

#include <QHash>
#include <QStringList>

#include <map>
#include <tuple>

// Worksheets held in memory for the formula tests: cells written as "A1=12",
// "Data!B2=\"text\"", "C3=TRUE", "D4=#N/A"; sheets Sheet1, Data and It's; the defined
// names Rates (Data!A1:A3), Total (Sheet1!B1) and the sheet-scoped Local (Data!B1, seen
// from Data only).
class MemoryWorkbook : public padwell::formula::CellSource, public padwell::formula::NameResolver
{
public:
    using Value = padwell::formula::Value;

    explicit MemoryWorkbook(const QStringList& cells = {});

    void set(int sheet, int row, int column, const Value& value);

    // "12" a number, "\"a\"" a text, TRUE/FALSE, an error literal; anything else fails.
    static Value parseValue(const QString& literal);
    // The reverse: how a test writes an expected value.
    static QString describe(const Value& value);

    Value cellValue(int sheet, int row, int column) override;
    padwell::CellArea usedArea(int sheet) override;
    void forEachValue(int sheet, const padwell::CellArea& area,
                      const std::function<void(int, int, const Value&)>& visit) override;
    bool date1904() const override { return false; }
    quint64 revision(int) const override { return m_revision; }

    int sheetIndex(QStringView sheetName) const override;
    std::optional<QList<padwell::formula::Reference>> definedName(QStringView name,
                                                                  int sheet) const override;

    int reads = 0; // cellValue calls, to see that whole columns are not read cell by cell

private:
    quint64 m_revision = 1;
    std::map<std::tuple<int, int, int>, Value> m_cells; // sheet, row, column
};
