/*
 * Finds the current user's office processes by scanning /proc and reads from their command lines
 * which profile folder each runs on and whether Padwell started it. RunningOffices gathers each
 * process's pid, exe link target and NUL-separated arguments. IsPadwellOffice and OfficeProfile
 * look only at those arguments, and ProfileInUse compares every process's OfficeProfile with the
 * wanted folder, normalized the same way. CalcProductName reads the product name from the
 * bootstraprc beside an office binary.
 */
#include "sheets/calc/runningoffices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QUrl>

#include <unistd.h>

namespace padwell::calc
{

namespace
{

const QString UserInstallationArgument = QStringLiteral("-env:UserInstallation=");

QStringList commandLine(const QString& procDir)
{
    QFile file(procDir + QStringLiteral("/cmdline"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The arguments are separated, and ended, by NUL characters.
    QStringList arguments;
    // Empty parts are dropped, so the final NUL adds no empty argument; an unreadable file gives
    // no arguments at all.
    for (const QByteArray& part : file.readAll().split('\0'))
        if (!part.isEmpty())
            arguments.append(QString::fromLocal8Bit(part));
    return arguments;
}

QString normalizedFolder(QString path)
{
    // Trailing slashes are removed but a lone "/" stays, so "/home/u/prof//" and "/home/u/prof"
    // compare equal.
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return QDir::cleanPath(path);
}

} // namespace

QList<OfficeProcessInfo> RunningOffices()
{
    QList<OfficeProcessInfo> offices;
    const uint me = getuid();
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        // Only the numeric entries of /proc are processes.
        const pid_t pid = entry.toInt(&isPid);
        if (!isPid)
            continue;
        const QString dir = proc.filePath(entry);
        // Processes of other users are none of our business, and their exe link is
        // unreadable anyway.
        if (QFileInfo(dir).ownerId() != me)
            continue;
        const QString executable = QFileInfo(dir + QStringLiteral("/exe")).symLinkTarget();
        // An unreadable exe link gives an empty target, whose file name never matches.
        if (QFileInfo(executable).fileName() != QStringLiteral("soffice.bin"))
            continue;
        offices.append({pid, executable, commandLine(dir)});
    }
    return offices;
}

bool IsPadwellOffice(const OfficeProcessInfo& office)
{
    const QString ourPipe =
        QStringLiteral("--accept=pipe,name=") + QLatin1String(PadwellPipePrefix);
    for (const QString& argument : office.arguments)
        if (argument.startsWith(ourPipe))
            return true;
    return false;
}

QString OfficeProfile(const OfficeProcessInfo& office)
{
    for (const QString& argument : office.arguments) {
        if (argument.startsWith(UserInstallationArgument))
            return NormalizedProfile(argument.mid(UserInstallationArgument.size()));
    }
    // Without the argument an office runs on the user's own profile.
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    return normalizedFolder(config + QStringLiteral("/libreoffice/4"));
}

bool ProfileInUse(const QString& profileDir)
{
    const QString wanted = normalizedFolder(profileDir);
    for (const OfficeProcessInfo& office : RunningOffices())
        if (OfficeProfile(office) == wanted)
            return true;
    return false;
}

QString NormalizedProfile(const QString& profile)
{
    return normalizedFolder(
        profile.startsWith(QStringLiteral("file:")) ? QUrl(profile).toLocalFile() : profile);
}

QString CalcProductName(const QString& programFolder)
{
    // bootstraprc holds, for instance, "ProductKey=LibreOffice 7.4": the product name
    // followed by its version.
    const QSettings bootstrap(QDir(programFolder).filePath(QStringLiteral("bootstraprc")),
                              QSettings::IniFormat);
    QString product = bootstrap.value(QStringLiteral("Bootstrap/ProductKey")).toString();
    const qsizetype lastSpace = product.lastIndexOf(u' ');
    // "LibreOffice 7.4" has its last space at 11 and a digit after it, so it becomes
    // "LibreOffice"; a last word that does not start with a digit stays.
    if (lastSpace > 0 && product.at(lastSpace + 1).isDigit())
        product.truncate(lastSpace);
    // A missing bootstraprc or ProductKey leaves the name empty.
    if (product.isEmpty())
        product = QStringLiteral("LibreOffice");
    return product + QStringLiteral(" Calc");
}

} // namespace padwell::calc
