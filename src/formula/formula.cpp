#include "formula/formula.h"

#include "formula/evaluator.h"
#include "formula/parser.h"
#include "formula/program.h"

namespace padwell::formula
{

struct Formula::Data {
    Program program;
    QString notCalculableReason;
    bool isVolatile = false;
    int sheet = 0;
    int row = 1;
    int column = 1;
};

namespace
{

Value shown(Value v)
{
    if (v.isEmpty())
        return Value::fromNumber(0);
    return v;
}

} // namespace

Formula::Formula()
{
    static const auto empty = [] {
        auto data = std::make_shared<Data>();
        data->notCalculableReason = QStringLiteral("empty");
        return std::shared_ptr<const Data>(std::move(data));
    }();
    m_data = empty;
}

Formula Formula::parse(QStringView text, int sheet, int row, int column, const NameResolver& names)
{
    Parser::Result parsed = Parser::parse(text, sheet, names);
    auto data = std::make_shared<Data>();
    data->program = std::move(parsed.program);
    data->notCalculableReason = std::move(parsed.notCalculableReason);
    data->isVolatile = parsed.isVolatile;
    data->sheet = sheet;
    data->row = row;
    data->column = column;
    Formula f;
    f.m_data = std::move(data);
    return f;
}

bool Formula::isCalculable() const
{
    return m_data->notCalculableReason.isEmpty();
}

QString Formula::notCalculableReason() const
{
    return m_data->notCalculableReason;
}

bool Formula::isVolatile() const
{
    return m_data->isVolatile;
}

const QList<Reference>& Formula::references() const
{
    return m_data->program.references;
}

Value Formula::evaluate(CellSource& source) const
{
    if (!isCalculable())
        return Value::fromError(ErrorCode::Name);
    const Data& d = *m_data;
    Evaluator evaluator(d.program, source, d.sheet, d.row, d.column);
    return shown(evaluator.value(d.program.root));
}

Value Formula::evaluateArrayElement(CellSource& source, int rowOffset, int columnOffset) const
{
    if (!isCalculable())
        return Value::fromError(ErrorCode::Name);
    const Data& d = *m_data;
    Evaluator evaluator(d.program, source, d.sheet, d.row + rowOffset, d.column + columnOffset);
    const Operand result = evaluator.evaluate(d.program.root, true);
    if (result.isValue())
        return shown(result.value);
    const ValueArray array = evaluator.arrayOf(result);
    // A single row or column repeats across the formula's range, as the application fills it.
    return shown(array.broadcast(rowOffset, columnOffset));
}

} // namespace padwell::formula
