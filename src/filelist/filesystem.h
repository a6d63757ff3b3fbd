#pragma once

#include <QString>
#include <QStringList>

namespace padwell
{

// The attribute bits the folder rules test, with the values the rules were written
// for. On Linux the local file system maps its facts onto them:
//   Directory    16  the path is a directory (symbolic links followed)
//   Hidden        2  the name begins with "."
//   ReadOnly      1  the path is not writable for this user
//   Archive      32  the path is a regular file (symbolic links followed)
//   System        4  never set: Linux has no such mark
//   ReparsePoint 1024 the path itself is a symbolic link
namespace FileAttribute
{
enum : int {
    ReadOnly = 1,
    Hidden = 2,
    System = 4,
    Directory = 16,
    Archive = 32,
    ReparsePoint = 1024,
};
} // namespace FileAttribute

// The file facts the folder routines rely on. Paths may carry a trailing separator.
// Names come in the order in which the file system hands them out.
class FileSystem
{
public:
    virtual ~FileSystem() = default;

    // The attribute bits of the path. Fails with "File not found" (53) when the path
    // cannot be examined.
    virtual int attributes(const QString& path) const = 0;

    // True for the top of a file-system tree ("/").
    virtual bool isRoot(const QString& folder) const = 0;

    // The names of the folders directly inside `folder`, hidden ones included.
    // Fails with "Permission denied" (70) or "Path not found" (76) when the folder
    // cannot be read.
    virtual QStringList subFolders(const QString& folder) const = 0;

    // The names of the entries directly inside `folder` that are not folders, hidden
    // ones included. A folder that is missing or cannot be read has none.
    virtual QStringList files(const QString& folder) const = 0;

    // True when the path names an existing file (not a folder) that can be opened.
    virtual bool isOpenableFile(const QString& path) const = 0;

    // One text per folder however it is reached (through links or not); used to tell
    // whether a scan has met a folder before.
    virtual QString identity(const QString& folder) const = 0;
};

// The file system of this computer.
const FileSystem& PlatformFileSystem();

} // namespace padwell
