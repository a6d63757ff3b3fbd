#include "sheets/calc/sofficelocation.h"

#include "ground/error.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace padwell::calc
{

namespace
{

// The number automation gives a class it cannot create an object of.
constexpr int CannotCreateObject = 429;

const QString InstallHint =
    QStringLiteral("install LibreOffice Calc (the package libreoffice-calc)");

QString checkedExecutable(const QString& path)
{
    const QFileInfo file(path);
    if (!file.isFile() || !file.isExecutable())
        throw Error(
            CannotCreateObject,
            QStringLiteral(
                "%1 is not an executable program, so LibreOffice cannot be started from it.")
                .arg(QDir::toNativeSeparators(path)));
    return file.absoluteFilePath();
}

} // namespace

QStringList SofficeCandidates(const QString& pathVariable)
{
    QStringList candidates;
    for (const QString& folder : pathVariable.split(u':', Qt::SkipEmptyParts))
        for (const char* name : {"soffice", "libreoffice"})
            candidates.append(QDir(folder).filePath(QLatin1String(name)));
    candidates.append(QStringLiteral("/usr/lib/libreoffice/program/soffice"));
    // LibreOffice's own packages install as /opt/libreoffice7.6 and so on: the newest first.
    QStringList opt =
        QDir(QStringLiteral("/opt")).entryList({QStringLiteral("libreoffice*")}, QDir::Dirs);
    std::sort(opt.begin(), opt.end(), [](const QString& a, const QString& b) {
        return QString::localeAwareCompare(a, b) > 0;
    });
    for (const QString& folder : std::as_const(opt))
        candidates.append(QStringLiteral("/opt/%1/program/soffice").arg(folder));
    candidates.append(QStringLiteral("/usr/bin/soffice"));
    candidates.append(QStringLiteral("/usr/bin/libreoffice"));
    return candidates;
}

QString FindSoffice(const QString& named, const QString& pathVariable)
{
    if (!named.isEmpty()) {
        if (!QFileInfo::exists(named))
            throw Error(CannotCreateObject,
                        QStringLiteral(
                            "LibreOffice was not found at %1, which the setting Soffice names; %2, "
                            "or correct the setting.")
                            .arg(QDir::toNativeSeparators(named), InstallHint));
        return checkedExecutable(named);
    }
    const QStringList candidates = SofficeCandidates(pathVariable);
    for (const QString& candidate : candidates)
        if (const QFileInfo file(candidate); file.isFile() && file.isExecutable())
            return file.absoluteFilePath();
    // A file that is there but cannot run says more than "not found".
    for (const QString& candidate : candidates)
        if (QFileInfo(candidate).isFile())
            return checkedExecutable(candidate);
    throw Error(
        CannotCreateObject,
        QStringLiteral("LibreOffice was not found on the PATH or in its usual install folders; %1.")
            .arg(InstallHint),
        candidates.join(QStringLiteral(", ")));
}

} // namespace padwell::calc
