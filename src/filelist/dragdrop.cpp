#include "dragdrop.h"

#include <QMimeData>

namespace padwell {

bool OffersFileList(const QMimeData&)
{
    return false;
}
QStringList DroppedPaths(const QMimeData&)
{
    return {};
}
void DropOnList(FileList&, Dialogs&, const QStringList&, const FileSystem&) {}

} // namespace padwell
