#pragma once

#include "filelist/filelist.h"

#include <QStringList>

namespace padwell
{

class Dialogs;

// "Add Excel Files" (PushButton1_Click): lets the user pick workbooks in the
// file-open dialog and appends them to the list. Guarded by its own error trap.
void AddExcelFiles(FileList& list, Dialogs& dialogs);

// The length of the name buffer the selection would need in the Windows dialog
// (folder, NUL, names separated by NUL, final NULs), and whether it fits.
inline constexpr int FileNameBufferLength = 30000;
qsizetype SelectionBufferLength(const QStringList& chosenPaths);

} // namespace padwell
