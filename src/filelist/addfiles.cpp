#include "addfiles.h"

#include "dialogs.h"

namespace padwell {

void AddExcelFiles(FileList&, Dialogs&) {}

qsizetype SelectionBufferLength(const QStringList&)
{
    return 0;
}

} // namespace padwell
