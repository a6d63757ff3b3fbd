#pragma once

#include <QString>

namespace padwell
{

// The folder that holds the program file, without a trailing separator. Side files
// (the skin, the hand cursor, the drag pointer, the samples) are found beside it.
//
// The side files' names were written for Windows as the folder followed by a literal
// beginning with "\" ("\HAND-M.CUR"); here every such literal begins with "/" instead
// (ProgramFolder() + "/HAND-M.CUR").
QString ProgramFolder();

// True when the modification time of the named file or folder can be read; false for
// a missing path, a malformed one or one that cannot be examined.
bool PathExists(const QString& path);

} // namespace padwell
