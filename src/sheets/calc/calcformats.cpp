#include "sheets/calc/calcformats.h"

#include <QFileInfo>
#include <QHash>

namespace padwell::calc
{

QString CalcFilterFor(const QString& path)
{
    static const QHash<QString, QString> filters = {
        {QStringLiteral("xls"), QStringLiteral("MS Excel 97")},
        {QStringLiteral("xlt"), QStringLiteral("MS Excel 97 Vorlage/Template")},
        {QStringLiteral("ods"), QStringLiteral("calc8")},
        {QStringLiteral("xlsx"), QStringLiteral("Calc MS Excel 2007 XML")},
        {QStringLiteral("xltx"), QStringLiteral("Calc MS Excel 2007 XML Template")},
        // LibreOffice has no writer for macro-enabled templates; the macro-enabled
        // workbook writer keeps the macros.
        {QStringLiteral("xlsm"), QStringLiteral("Calc MS Excel 2007 VBA XML")},
        {QStringLiteral("xltm"), QStringLiteral("Calc MS Excel 2007 VBA XML")},
    };
    return filters.value(QFileInfo(path).suffix().toLower());
}

FormatSupport CalcFormatSupport(const QString& path)
{
    if (!CalcFilterFor(path).isEmpty())
        return FormatSupport::OpensAndSaves;
    if (QFileInfo(path).suffix().compare(QLatin1String("xlsb"), Qt::CaseInsensitive) == 0)
        return FormatSupport::OpensOnly;
    return FormatSupport::Unknown;
}

} // namespace padwell::calc
