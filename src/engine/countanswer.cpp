#include "engine/countanswer.h"

#include "ground/error.h"

#include <QRegularExpression>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace padwell
{

namespace
{

// strtod in the C locale on a string already known to be a plain number.
double plainNumber(const QString& digits)
{
    const QByteArray bytes = digits.toLatin1();
    return std::strtod(bytes.constData(), nullptr);
}

} // namespace

std::optional<double> NumericAnswer(const QString& answer)
{
    static const QRegularExpression numeric(QStringLiteral(
        R"(^[ \t]*([+-]?(?:(?:\d{1,3}(?:,\d{3})+|\d+)(?:\.\d*)?|\.\d+)(?:[eE][+-]?\d+)?)[ \t]*$)"));
    const QRegularExpressionMatch match = numeric.match(answer);
    if (!match.hasMatch())
        return std::nullopt;
    const double value = plainNumber(match.captured(1).remove(u','));
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

bool IsNumericAnswer(const QString& answer)
{
    return NumericAnswer(answer).has_value();
}

double LeadingNumber(const QString& answer)
{
    static const QRegularExpression leading(QStringLiteral(R"(^[+-]?\d*(?:\.\d*)?)"));
    QString packed = answer;
    packed.remove(u' ').remove(u'\t').remove(u'\n');
    const QString number = leading.match(packed).captured(0);
    if (!number.contains(QRegularExpression(QStringLiteral(R"(\d)"))))
        return 0;
    return plainNumber(number);
}

double RoundHalfEven(double value)
{
    if (std::fabs(value - std::trunc(value)) == 0.5)
        return 2.0 * std::round(value / 2.0);
    return std::round(value);
}

qint32 RoundToInt32(double value)
{
    const double rounded = RoundHalfEven(value);
    if (!(rounded >= std::numeric_limits<qint32>::min() &&
          rounded <= std::numeric_limits<qint32>::max()))
        throw Error::overflow();
    return static_cast<qint32>(rounded);
}

} // namespace padwell
