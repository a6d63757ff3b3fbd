#include "filelist/dragdrop.h"

#include "filelist/folderscan.h"

#include <QMimeData>
#include <QUrl>

namespace padwell
{

bool OffersFileList(const QMimeData& data)
{
    if (!data.hasUrls())
        return false;
    const QList<QUrl> urls = data.urls();
    return !urls.isEmpty() &&
           std::all_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
}

QStringList DroppedPaths(const QMimeData& data)
{
    QStringList paths;
    for (const QUrl& url : data.urls()) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    return paths;
}

void DropOnList(FileList& list, Dialogs& dialogs, const QStringList& paths,
                const FileSystem& fileSystem)
{
    for (const QString& path : paths) {
        if (list.isClosed())
            return;
        // A path that vanished before the drop is no folder, so it is appended like any
        // dropped file; the change run reports it when it cannot open it.
        if (IsFolder(path, fileSystem))
            AppendFilesBelowFolder(list, dialogs, path, QStringLiteral("*.*"), fileSystem);
        else
            list.append(path);
    }
}

} // namespace padwell
