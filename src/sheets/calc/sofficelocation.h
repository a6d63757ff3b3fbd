#pragma once

// Where LibreOffice's start script is. Internal to the Calc back-end.

#include <QString>
#include <QStringList>

namespace padwell::calc
{

// The places looked at, in order, when no setting names the script: "soffice" and
// "libreoffice" in every folder of `pathVariable` (a PATH value), then the folders
// where LibreOffice's own packages and Linux distributions install it.
QStringList SofficeCandidates(const QString& pathVariable);

// The start script: `named` when a setting names one, else the first candidate that
// exists. Throws padwell::Error saying what is wrong: nothing found (and what to
// install), the named file missing, or a file that is not executable.
QString FindSoffice(const QString& named, const QString& pathVariable);

} // namespace padwell::calc
