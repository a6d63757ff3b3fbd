#include "engine/backendkind.h"

#include <QFileInfo>

namespace padwell
{

std::optional<BackendChoice> BackendChoiceNamed(const QString& name)
{
    const QString key = name.trimmed().toLower();
    if (key == QLatin1String("auto"))
        return BackendChoice::Auto;
    if (key == QLatin1String("builtin"))
        return BackendChoice::Builtin;
    if (key == QLatin1String("calc"))
        return BackendChoice::Calc;
    return std::nullopt;
}

BackendKind BackendForFile(const QString& path, BackendChoice choice)
{
    switch (choice) {
    case BackendChoice::Builtin:
        return BackendKind::Builtin;
    case BackendChoice::Calc:
        return BackendKind::Calc;
    case BackendChoice::Auto:
        break;
    }
    // Only the last extension counts: "report.xlsx.xls" is an .xls file.
    const QString extension = QFileInfo(path).suffix().toLower();
    static const QStringList olderFormats = {QStringLiteral("xls"), QStringLiteral("xlt"),
                                             QStringLiteral("xlsb"), QStringLiteral("ods")};
    return olderFormats.contains(extension) ? BackendKind::Calc : BackendKind::Builtin;
}

} // namespace padwell
