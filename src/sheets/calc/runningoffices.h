#pragma once

// Which office processes run for this user, read from /proc. An office that Padwell
// started is told apart by the pipe name it accepts connections on.

#include <QList>
#include <QString>
#include <QStringList>

#include <sys/types.h>

namespace padwell::calc
{

// Every pipe name of Padwell's own offices starts with this.
inline constexpr char PadwellPipePrefix[] = "padwell-calc-";

struct OfficeProcessInfo {
    pid_t pid = 0;
    QString executable; // the office binary, as /proc/<pid>/exe names it
    QStringList arguments;
};

// Every soffice.bin process of the current user.
QList<OfficeProcessInfo> RunningOffices();

bool IsPadwellOffice(const OfficeProcessInfo& office);

// The folder of the user installation (profile) an office runs on.
QString OfficeProfile(const OfficeProcessInfo& office);

// A profile folder or its file URL, in the form OfficeProfile gives.
QString NormalizedProfile(const QString& profile);

// Whether a running office uses `profileDir` as its user installation.
bool ProfileInUse(const QString& profileDir);

// "LibreOffice Calc", or whatever product the office's bootstraprc beside its binary
// names, followed by " Calc".
QString CalcProductName(const QString& programFolder);

} // namespace padwell::calc
