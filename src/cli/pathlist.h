#pragma once

#include "cli/commandline.h"

#include <QString>
#include <QStringList>

#include <variant>

namespace padwell::cli
{

// The paths of a list file, one a line, for --files-from; "-" reads standard input.
// Line ends may be LF or CRLF; empty lines are skipped. A path is taken as it stands,
// blanks included, since a file name may start or end with one.
std::variant<QStringList, UsageProblem> ReadPathList(const QString& listFile);

} // namespace padwell::cli
