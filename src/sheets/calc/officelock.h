#pragma once

// The lock file an office writes beside a document it opened, ".~lock.NAME#", and
// whether the office that wrote it still runs. Internal to the Calc back-end.

#include "sheets/calc/runningoffices.h"

#include <QString>

#include <optional>

namespace padwell::calc
{

struct OfficeLock {
    QString user;    // the system user the office ran as
    QString host;    // the machine it ran on
    QString profile; // its user installation, as a file URL
};

// ".~lock.book.xls#" beside /data/book.xls.
QString LockFilePath(const QString& documentPath);

// The lock's fields, or nothing when the file is missing or unreadable. The file is
// one line, "Name,user,host,date,profile URL;" (the name often empty), with commas
// in a field escaped by a backslash.
std::optional<OfficeLock> ReadOfficeLock(const QString& lockPath);

// A lock looks stale when an office of this user on this machine wrote it and no
// office runs on its profile any more. `ownProfile`, the profile of the office about
// to open the document, does not count: that profile was free when it started, so
// whatever office wrote the lock there has ended. A lock of another user or machine
// is never taken for stale: there is no telling whether its office runs.
bool IsStaleLock(const OfficeLock& lock, const QString& user, const QString& host,
                 const QList<OfficeProcessInfo>& running, const QString& ownProfile);

// This user's login name and this machine's name, as an office writes them.
QString CurrentUserName();
QString CurrentHostName();

} // namespace padwell::calc
