#include "sheets/calc/officelock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

namespace padwell::calc
{

namespace
{

QStringList lockFields(const QString& line)
{
    QStringList fields{QString()};
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == u'\\' && i + 1 < line.size())
            fields.last() += line.at(++i);
        else if (c == u',')
            fields.append(QString());
        else if (c == u';')
            break;
        else
            fields.last() += c;
    }
    return fields;
}

} // namespace

QString LockFilePath(const QString& documentPath)
{
    const QFileInfo document(documentPath);
    return document.absoluteDir().filePath(QStringLiteral(".~lock.%1#").arg(document.fileName()));
}

std::optional<OfficeLock> ReadOfficeLock(const QString& lockPath)
{
    QFile file(lockPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QStringList fields = lockFields(QString::fromUtf8(file.read(64 * 1024)).trimmed());
    if (fields.size() < 5)
        return std::nullopt;
    return OfficeLock{fields.at(1), fields.at(2), fields.at(4)};
}

bool IsStaleLock(const OfficeLock& lock, const QString& user, const QString& host,
                 const QList<OfficeProcessInfo>& running, const QString& ownProfile)
{
    if (lock.user != user || lock.host.compare(host, Qt::CaseInsensitive) != 0)
        return false;
    const QString lockProfile = NormalizedProfile(lock.profile);
    const QString own = NormalizedProfile(ownProfile);
    for (const OfficeProcessInfo& office : running) {
        const QString profile = OfficeProfile(office);
        if (profile == own)
            continue;
        // A lock without a profile could be any office's.
        if (lock.profile.isEmpty() || profile == lockProfile)
            return false;
    }
    return true;
}

QString CurrentUserName()
{
    if (const passwd* entry = getpwuid(getuid()))
        return QString::fromLocal8Bit(entry->pw_name);
    return qEnvironmentVariable("USER");
}

QString CurrentHostName()
{
    return QSysInfo::machineHostName();
}

} // namespace padwell::calc
