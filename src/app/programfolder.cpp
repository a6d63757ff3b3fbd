/*
 * Finds the folder the program runs from and tests whether a path names an existing entry.
 */
#include "app/programfolder.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace padwell
{

QString ProgramFolder()
{
    return QCoreApplication::applicationDirPath();
}

bool PathExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    // A path counts only when it exists and also has a valid last-modified time.
    return info.exists() && info.lastModified().isValid();
}

} // namespace padwell
