#pragma once

#include "filelist/filelist.h"
#include "filelist/filesystem.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace padwell
{

class Dialogs;
class Settings;
class PointerHost;

// "Add All Excel Files In Folder" (PushButton5_Click): asks for an extension and a
// folder, then appends every matching file of the folder and of all folders below
// it, level by level. Guarded by its own error trap. Ends without a word once the
// list is closed.
void AddAllFilesInFolder(FileList& list, Dialogs& dialogs, Settings& settings, PointerHost& pointer,
                         const FileSystem& fileSystem = PlatformFileSystem());

// Asked each time a scan has let the window system run: true when the scan must end
// there, showing nothing more.
using ScanStopped = std::function<bool()>;

// Extends `folders` (each entry ending with the separator) with every folder below
// them, breadth first. Guarded by its own error trap; folders that cannot be read are
// dropped from `folders`. A folder already met in this call is not collected again,
// so links that lead back up the tree end there. When `stopped` answers true, the
// walk ends at once and `folders` holds what was collected so far.
void GetSubDirectories2016(QStringList& folders, bool recurse, Dialogs& dialogs,
                           const FileSystem& fileSystem = PlatformFileSystem(),
                           const ScanStopped& stopped = {});

// Names of the openable files directly in `folder` whose names match the wildcard
// pattern ("*" any run, "?" one character, letter case ignored; a trailing ".*" also
// matches names without a dot). In the file system's order.
QStringList ListFilesInFolder(const QString& folder, const QString& pattern,
                              const FileSystem& fileSystem = PlatformFileSystem());

bool MatchesWildcard(const QString& name, const QString& pattern);

bool IsExistingFile(const QString& path, const FileSystem& fileSystem = PlatformFileSystem());
bool IsFolder(const QString& path, const FileSystem& fileSystem = PlatformFileSystem());

// True when the name holds a character the scan refuses: a control character
// (codes below 32 and 127 to 159) or "?".
bool HasSpecialCharacters(const QString& name);

// Appends every file below `folder` (its own first, then level by level) whose name
// matches `pattern`, leaving out names beginning with "~" and hidden archive files.
// Reports nothing but what GetSubDirectories2016 reports; a file that cannot be
// examined is left out. Ends without a word once the list is closed.
void AppendFilesBelowFolder(FileList& list, Dialogs& dialogs, const QString& folder,
                            const QString& pattern,
                            const FileSystem& fileSystem = PlatformFileSystem());

// The folder browser, opening on `startFolder`; empty text on Cancel.
QString BrowseForFolder(Dialogs& dialogs, const QString& prompt, const QString& startFolder);

// The first entry of a folder collection: the folder followed by one separator.
QString FolderEntry(const QString& folder);

} // namespace padwell
