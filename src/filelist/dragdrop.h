#pragma once

#include "filelist/filelist.h"
#include "filelist/filesystem.h"

#include <QStringList>

class QMimeData;

namespace padwell
{

class Dialogs;

// True when the drag carries a list of files (text/uri-list, every URL a local file).
bool OffersFileList(const QMimeData& data);

// The local paths of the dropped files and folders, in the order of the drag.
QStringList DroppedPaths(const QMimeData& data);

// Appends the dropped paths: a folder contributes every file in it and below it, any
// other path is appended exactly as dropped. Ends without a word once the list is
// closed.
void DropOnList(FileList& list, Dialogs& dialogs, const QStringList& paths,
                const FileSystem& fileSystem = PlatformFileSystem());

} // namespace padwell
