#include "folderscan.h"

#include "dialogs.h"
#include "mousepointer.h"
#include "settings.h"

namespace padwell {

void AddAllFilesInFolder(FileList&, Dialogs&, Settings&, PointerHost&, const FileSystem&) {}
void GetSubDirectories2016(QStringList&, bool, Dialogs&, const FileSystem&) {}
QStringList ListFilesInFolder(const QString&, const QString&, const FileSystem&)
{
    return {};
}
bool MatchesWildcard(const QString&, const QString&)
{
    return false;
}
bool IsExistingFile(const QString&, const FileSystem&)
{
    return false;
}
bool IsFolder(const QString&, const FileSystem&)
{
    return false;
}
bool HasSpecialCharacters(const QString&)
{
    return false;
}
QString BrowseForFolder(Dialogs& dialogs, const QString& prompt, const QString& startFolder)
{
    return dialogs.chooseFolder(prompt, startFolder);
}
QString FolderEntry(const QString& folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

} // namespace padwell
