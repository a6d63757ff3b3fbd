#include "filelist/filesystem.h"

#include "ground/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>

namespace padwell
{

namespace
{

// "/a/b/" and "/a/b" name the same folder, but a trailing "/" would make stat()
// follow a link the name itself is, and leaves QFileInfo without a file name.
QString withoutTrailingSeparator(const QString& path)
{
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(u'/'))
        trimmed.chop(1);
    return trimmed;
}

// Linux hands out directory entries in no useful order (hash order on ext4). Names
// are given in the order a Windows file system keeps them, alphabetical with letter
// case ignored, so a scan lists the same rows in the same order on every run.
bool desktopOrder(const QString& a, const QString& b)
{
    const int order = QString::compare(a, b, Qt::CaseInsensitive);
    return order != 0 ? order < 0 : a < b;
}

class LocalFileSystem : public FileSystem
{
public:
    int attributes(const QString& path) const override
    {
        const QString name = withoutTrailingSeparator(path);
        const QFileInfo info(name);
        if (name.isEmpty() || (!info.exists() && !info.isSymLink()))
            throw Error(ErrorNumber::FileNotFound, QStringLiteral("File not found"), path);
        int bits = 0;
        if (info.isDir())
            bits |= FileAttribute::Directory;
        else if (info.isFile())
            bits |= FileAttribute::Archive;
        if (info.fileName().startsWith(u'.'))
            bits |= FileAttribute::Hidden;
        if (!info.isWritable())
            bits |= FileAttribute::ReadOnly;
        if (info.isSymLink())
            bits |= FileAttribute::ReparsePoint;
        return bits;
    }

    bool isRoot(const QString& folder) const override
    {
        return QDir::cleanPath(folder) == QStringLiteral("/");
    }

    QStringList subFolders(const QString& folder) const override
    {
        QStringList names;
        for (const Entry& entry : read(folder)) {
            if (entry.isFolder)
                names.append(entry.name);
        }
        return names;
    }

    QStringList files(const QString& folder) const override
    {
        QStringList names;
        try {
            for (const Entry& entry : read(folder)) {
                if (!entry.isFolder)
                    names.append(entry.name);
            }
        } catch (const Error&) {
            // A folder that cannot be listed simply has no files to offer.
        }
        return names;
    }

    bool isOpenableFile(const QString& path) const override
    {
        // Opening for attributes only needs no read permission, just a file that is
        // there: a regular file, or a link to one.
        return !path.isEmpty() && QFileInfo(path).isFile();
    }

    QString identity(const QString& folder) const override
    {
        const QString canonical = QFileInfo(withoutTrailingSeparator(folder)).canonicalFilePath();
        return canonical.isEmpty() ? QDir::cleanPath(folder) : canonical;
    }

private:
    struct Entry {
        QString name;
        bool isFolder;
    };

    // QDir hides why a folder cannot be read; the folder rules tell "permission
    // denied" from "path not found", so the directory is read with POSIX calls.
    static QList<Entry> read(const QString& folder)
    {
        const QByteArray native = QFile::encodeName(withoutTrailingSeparator(folder));
        DIR* dir = native.isEmpty() ? nullptr : ::opendir(native.constData());
        if (!dir) {
            if (errno == EACCES || errno == EPERM)
                throw Error(ErrorNumber::PermissionDenied, QStringLiteral("Permission denied"),
                            folder);
            throw Error(ErrorNumber::PathNotFound, QStringLiteral("Path not found"), folder);
        }
        QList<Entry> entries;
        while (const dirent* item = ::readdir(dir)) {
            const QByteArray name(item->d_name);
            if (name == "." || name == "..")
                continue;
            bool isFolder = item->d_type == DT_DIR;
            if (item->d_type == DT_LNK || item->d_type == DT_UNKNOWN) {
                struct stat facts {
                };
                isFolder = ::stat((native + '/' + name).constData(), &facts) == 0 &&
                           S_ISDIR(facts.st_mode);
            }
            entries.append({QFile::decodeName(name), isFolder});
        }
        ::closedir(dir);
        std::sort(entries.begin(), entries.end(),
                  [](const Entry& a, const Entry& b) { return desktopOrder(a.name, b.name); });
        return entries;
    }
};

} // namespace

const FileSystem& PlatformFileSystem()
{
    static const LocalFileSystem local;
    return local;
}

} // namespace padwell
