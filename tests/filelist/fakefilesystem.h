/*
 * Keeps an in-memory tree of nodes keyed by cleaned absolute path, each holding attribute flags,
 * an ordered list of child names and an optional error to throw when its sub-folders are listed.
 * Tests build the tree with addFolder and addFile, which create any missing parent folders.
 * Listings walk a folder's child names and split them into folders and files by each child's
 * Directory flag.
 */
#pragma once

#include "filelist/filesystem.h"
#include "ground/error.h"

#include <QDir>
#include <QHash>
#include <QStringList>

#include <functional>
#include <optional>

namespace padwell::test
{

// A file system held in memory, for the attributes Linux cannot express (system,
// hidden archive files, protected folders) and for folders that refuse to be read.
// Paths are absolute with "/" separators; entries list in the order they were added.
class FakeFileSystem : public FileSystem
{
public:
    // The root must exist up front, because add stops creating parents once it reaches one already
    // in the map.
    FakeFileSystem() { m_nodes.insert(QStringLiteral("/"), {FileAttribute::Directory, {}, {}}); }

    void addFolder(const QString& path, int attributes = FileAttribute::Directory)
    {
        add(path, attributes | FileAttribute::Directory);
    }
    void addFile(const QString& path, int attributes = FileAttribute::Archive)
    {
        add(path, attributes);
    }
    void setAttributes(const QString& path, int attributes)
    {
        // An unknown path gets a new node here but is not linked into its parent's children, so it
        // does not appear in listings.
        m_nodes[clean(path)].attributes = attributes;
    }
    // Listing the folder's sub-folders fails with this error.
    void refuse(const QString& path, Error failure) { m_nodes[clean(path)].refusal = failure; }
    // Runs whenever a folder's sub-folders are listed.
    std::function<void(const QString&)> onListing;

    int attributes(const QString& path) const override
    {
        const auto node = m_nodes.constFind(clean(path));
        if (node == m_nodes.constEnd())
            throw Error(ErrorNumber::FileNotFound, QStringLiteral("File not found"));
        return node->attributes;
    }
    bool isRoot(const QString& folder) const override
    {
        return clean(folder) == QStringLiteral("/");
    }
    QStringList subFolders(const QString& folder) const override
    {
        // The hook runs before the lookup, so it also sees listings that then throw.
        if (onListing)
            onListing(folder);
        const auto node = m_nodes.constFind(clean(folder));
        if (node == m_nodes.constEnd())
            throw Error(ErrorNumber::PathNotFound, QStringLiteral("Path not found"));
        if (node->refusal)
            throw *node->refusal;
        return children(folder, true);
    }
    // Unlike subFolders, this checks no refusal and raises nothing; an unknown folder lists as
    // empty.
    QStringList files(const QString& folder) const override { return children(folder, false); }
    bool isOpenableFile(const QString& path) const override
    {
        const auto node = m_nodes.constFind(clean(path));
        return node != m_nodes.constEnd() && !(node->attributes & FileAttribute::Directory);
    }
    // Cleaning makes spellings such as /a/./b and /a/b share one identity.
    QString identity(const QString& folder) const override { return clean(folder); }

private:
    struct Node {
        int attributes = 0;
        QStringList children;
        std::optional<Error> refusal;
    };

    static QString clean(const QString& path) { return QDir::cleanPath(path); }

    void add(const QString& path, int attributes)
    {
        const QString name = clean(path);
        // For /a/b, cut is 2, so the parent is /a and the stored name is b; for /a, cut is 0 and
        // the parent is the root.
        const qsizetype cut = name.lastIndexOf(u'/');
        const QString parent = cut == 0 ? QStringLiteral("/") : name.left(cut);
        if (!m_nodes.contains(parent))
            addFolder(parent);
        // Adding the same path twice appends its name again, so it lists twice, while the node
        // itself is replaced.
        m_nodes[parent].children.append(name.mid(cut + 1));
        m_nodes.insert(name, {attributes, {}, {}});
    }

    QStringList children(const QString& folder, bool folders) const
    {
        const QString parent = clean(folder);
        QStringList names;
        for (const QString& name : m_nodes.value(parent).children) {
            // The root is special-cased so its children become /name rather than //name.
            const QString child =
                parent == QStringLiteral("/") ? u'/' + name : parent + u'/' + name;
            const bool isFolder = m_nodes.value(child).attributes & FileAttribute::Directory;
            if (isFolder == folders)
                names.append(name);
        }
        return names;
    }

    QHash<QString, Node> m_nodes;
};

} // namespace padwell::test
