// libFuzzer target for the formula engine. The input is a formula's text as a file stores
// it (UTF-8, no "="), parsed for a cell of a small fixed workbook of three sheets with a few
// defined names; a formula the engine calculates is then evaluated as a single cell and as
// an element of an array formula, over cells holding numbers, texts, Booleans and errors.
//
// Any answer is acceptable (an error value, "not calculable"); a crash, a sanitizer report,
// an exception, a timeout or running out of memory is a finding.

#include "formula.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <map>
#include <tuple>

using namespace padwell::builtin::formula;

namespace {

class FuzzWorkbook : public CellSource, public NameResolver {
public:
    FuzzWorkbook()
    {
        for (int sheet = 0; sheet < 3; ++sheet) {
            for (int row = 1; row <= 12; ++row) {
                put(sheet, row, 1, Value::fromNumber(row * (sheet + 1)));
                put(sheet, row, 2, Value::fromText(QStringLiteral("t%1").arg(row % 4)));
                if (row % 3 == 0)
                    put(sheet, row, 3, Value::fromBoolean(row % 2 == 0));
                if (row == 7)
                    put(sheet, row, 4, Value::fromError(ErrorCode::NA));
                put(sheet, row, 5, Value::fromText(QString::number(row * 1.5)));
            }
        }
    }

    Value cellValue(int sheet, int row, int column) override
    {
        const auto found = m_cells.find({sheet, row, column});
        return found == m_cells.end() ? Value() : found->second;
    }

    padwell::CellArea usedArea(int) override { return {1, 1, 12, 5}; }

    void forEachValue(int sheet, const padwell::CellArea& area,
                      const std::function<void(int, int, const Value&)>& visit) override
    {
        for (auto it = m_cells.lower_bound({sheet, area.top, 0}); it != m_cells.end(); ++it) {
            const auto& [s, row, column] = it->first;
            if (s != sheet || row > area.bottom)
                break;
            if (column >= area.left && column <= area.right)
                visit(row, column, it->second);
        }
    }

    bool date1904() const override { return false; }
    quint64 revision(int) const override { return 1; }

    int sheetIndex(QStringView name) const override
    {
        static const char* const names[] = {"Sheet1", "Data", "It's"};
        for (int i = 0; i < 3; ++i) {
            if (name.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }

    std::optional<QList<Reference>> definedName(QStringView name, int) const override
    {
        if (name.compare(QLatin1String("Rates"), Qt::CaseInsensitive) == 0)
            return QList<Reference>{{1, {1, 1, 12, 1}}};
        if (name.compare(QLatin1String("Both"), Qt::CaseInsensitive) == 0)
            return QList<Reference>{{0, {1, 1, 2, 2}}, {2, {4, 4, 4, 4}}};
        if (name.compare(QLatin1String("Column"), Qt::CaseInsensitive) == 0)
            return QList<Reference>{{0, {1, 2, 1048576, 2}}};
        return std::nullopt;
    }

private:
    void put(int sheet, int row, int column, const Value& v) { m_cells[{sheet, row, column}] = v; }

    std::map<std::tuple<int, int, int>, Value> m_cells;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Files store formulas of at most 8192 characters.
    if (size > 8192)
        return 0;
    static FuzzWorkbook workbook;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const Formula formula = Formula::parse(text, 0, 5, 3, workbook);
    (void)formula.notCalculableReason();
    (void)formula.references();
    if (!formula.isCalculable())
        return 0;
    (void)formula.evaluate(workbook);
    (void)formula.evaluateArrayElement(workbook, 2, 1);
    return 0;
}
