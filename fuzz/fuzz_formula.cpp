// libFuzzer target for the formula engine. The input is a formula's text as a file stores
// it (UTF-8, no "="), parsed for a cell of a small fixed workbook of three sheets with a few
// defined names; a formula the engine calculates is then evaluated as a single cell and as
// an element of an array formula, over cells holding numbers, texts, Booleans and errors.
//
// Any answer is acceptable (an error value, "not calculable"); a crash, a sanitizer report,
// an exception, a timeout or running out of memory is a finding.

#include "formula/formula.h"
#include "support/memoryworkbook.h"

#include <QString>

#include <cstddef>
#include <cstdint>

using namespace padwell::formula;

namespace
{

// The tests' in-memory workbook (sheets Sheet1, Data and It's) with twelve rows of cells on
// every sheet, and defined names of its own: one area, areas on two sheets, a whole column.
class FuzzWorkbook : public MemoryWorkbook
{
public:
    FuzzWorkbook()
    {
        for (int sheet = 0; sheet < 3; ++sheet) {
            for (int row = 1; row <= 12; ++row) {
                set(sheet, row, 1, Value::fromNumber(row * (sheet + 1)));
                set(sheet, row, 2, Value::fromText(QStringLiteral("t%1").arg(row % 4)));
                if (row % 3 == 0)
                    set(sheet, row, 3, Value::fromBoolean(row % 2 == 0));
                if (row == 7)
                    set(sheet, row, 4, Value::fromError(ErrorCode::NA));
                set(sheet, row, 5, Value::fromText(QString::number(row * 1.5)));
            }
        }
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
