#include "filesystem.h"

namespace padwell {

namespace {
class LocalFileSystem : public FileSystem {
public:
    int attributes(const QString&) const override { return 0; }
    bool isRoot(const QString&) const override { return false; }
    QStringList subFolders(const QString&) const override { return {}; }
    QStringList files(const QString&) const override { return {}; }
    bool isOpenableFile(const QString&) const override { return false; }
    QString identity(const QString& folder) const override { return folder; }
};
} // namespace

const FileSystem& PlatformFileSystem()
{
    static const LocalFileSystem local;
    return local;
}

} // namespace padwell
