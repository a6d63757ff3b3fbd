/*
 * Checks the drop path into the file list. OffersFileList decides from mime data whether a drag is
 * accepted, DroppedPaths turns its URLs into local paths, and DropOnList appends those paths to a
 * FileList, expanding each folder into its files. Real folders come from QTemporaryDir and
 * MakeTree, while a FakeFileSystem passed as DropOnList's last argument supplies attributes and an
 * onListing hook that runs as a folder is listed. Expected rows are built with prefixed().
 */
#include "fakefilesystem.h"
#include "filelist/dragdrop.h"
#include "support/scripteddialogs.h"
#include "treebuilder.h"

#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace padwell;
using padwell::test::FakeFileSystem;
using padwell::test::MakeTree;
using padwell::test::ScriptedDialogs;

namespace
{

// Joins folder and each name with '/', giving the absolute paths the rows are compared against.
QStringList prefixed(const QString& folder, const QStringList& names)
{
    QStringList paths;
    for (const QString& name : names)
        paths.append(folder + u'/' + name);
    return paths;
}

} // namespace

class TestDragDrop : public QObject
{
    Q_OBJECT

private slots:
    void offersFileList_data();
    void offersFileList();
    void droppedPathsInOrder();
    void droppedFilesAsTheyAre();
    void droppedFolderScansEveryFile();
    void twoFoldersAndAFile();
    void droppedFolderWithLinkLoop();
    void hiddenArchiveInsideDroppedFolder();
    void closedListTakesNoMoreDrops();
};

void TestDragDrop::offersFileList_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("offered");
    // Accepted only as text/uri-list whose entries are local file URLs; a folder URL and
    // percent-encoding are accepted too.
    QTest::newRow("local files") << "text/uri-list"
                                 << QByteArray("file:///tmp/a.xlsx\r\nfile:///tmp/My%20Folder\r\n")
                                 << true;
    // Plain text naming a path is not accepted.
    QTest::newRow("plain text") << "text/plain" << QByteArray("/tmp/a.xlsx") << false;
    QTest::newRow("web address") << "text/uri-list" << QByteArray("http://example.com/a.xlsx\r\n")
                                 << false;
    // One non-local URL is enough to refuse the whole drag.
    QTest::newRow("local file and web address")
        << "text/uri-list" << QByteArray("file:///tmp/a.xlsx\r\nhttp://example.com/b.xlsx\r\n")
        << false;
    // An empty list is refused.
    QTest::newRow("empty list") << "text/uri-list" << QByteArray() << false;
}

void TestDragDrop::offersFileList()
{
    QFETCH(QString, format);
    QFETCH(QByteArray, payload);
    QFETCH(bool, offered);
    QMimeData data;
    data.setData(format, payload);
    QCOMPARE(OffersFileList(data), offered);
}

void TestDragDrop::droppedPathsInOrder()
{
    QMimeData data;
    // The paths come back in drop order, decoded from their URLs, so the spaces and the non-ASCII
    // letter appear as plain characters.
    data.setUrls({QUrl::fromLocalFile("/tmp/z folder"), QUrl::fromLocalFile("/tmp/a b.xlsx"),
                  QUrl::fromLocalFile(QStringLiteral("/tmp/zo\u00EB.xlsx"))});
    QCOMPARE(DroppedPaths(data),
             (QStringList{"/tmp/z folder", "/tmp/a b.xlsx", QStringLiteral("/tmp/zo\u00EB.xlsx")}));
}

void TestDragDrop::droppedFilesAsTheyAre()
{
    QTemporaryDir root;
    // Dropped files are appended as given, without the filters a folder scan applies. A tilde
    // name, a dot name, a name not on disk and a repeated name each get a row.
    MakeTree(root.path(), {"notes.txt", "~$Book.xlsx", ".hidden.xlsx"});
    // The last one vanished between the drag and the drop.
    const QStringList dropped = prefixed(
        root.path(), {"notes.txt", "~$Book.xlsx", ".hidden.xlsx", "gone.xlsx", "notes.txt"});
    ScriptedDialogs dialogs;
    FileList list;
    DropOnList(list, dialogs, dropped);
    QCOMPARE(list.rows(), dropped);
    QVERIFY(dialogs.messages().isEmpty());
}

void TestDragDrop::droppedFolderScansEveryFile()
{
    QTemporaryDir root;
    // Box/~lock.xlsx is absent from the expected rows, so files inside a dropped folder lose tilde
    // names but keep any extension. Box's own files come before those of Inner.
    MakeTree(root.path(),
             {"Box/b.xlsx", "Box/notes.txt", "Box/~lock.xlsx", "Box/Inner/i.csv", "Box/README"});
    ScriptedDialogs dialogs;
    FileList list;
    DropOnList(list, dialogs, {root.filePath(QStringLiteral("Box"))});
    QCOMPARE(list.rows(), prefixed(root.path(), {"Box/b.xlsx", "Box/notes.txt", "Box/README",
                                                 "Box/Inner/i.csv"}));

    // A folder dropped as "Box/" gives the same rows, without a doubled separator.
    FileList again;
    DropOnList(again, dialogs, {root.filePath(QStringLiteral("Box")) + u'/'});
    QCOMPARE(again.rows(), list.rows());
}

void TestDragDrop::twoFoldersAndAFile()
{
    QTemporaryDir root;
    MakeTree(root.path(), {"One/1.xlsx", "Two/2.xlsx", "file.xls"});
    ScriptedDialogs dialogs;
    FileList list;
    // Drop order is kept, and each folder's files take that folder's place in it: Two's file
    // first, then file.xls, then One's.
    DropOnList(list, dialogs, prefixed(root.path(), {"Two", "file.xls", "One"}));
    QCOMPARE(list.rows(), prefixed(root.path(), {"Two/2.xlsx", "file.xls", "One/1.xlsx"}));
}

void TestDragDrop::droppedFolderWithLinkLoop()
{
    QTemporaryDir root;
    MakeTree(root.path(), {"Top/t.xlsx", "Top/Sub/s.xlsx"});
    // Top/Sub/back links back to Top, so blindly following links would never end; each real file
    // must still appear exactly once.
    QVERIFY(QFile::link(root.filePath(QStringLiteral("Top")),
                        root.filePath(QStringLiteral("Top/Sub/back"))));
    ScriptedDialogs dialogs;
    FileList list;
    DropOnList(list, dialogs, {root.filePath(QStringLiteral("Top"))});
    QCOMPARE(list.rows(), prefixed(root.path(), {"Top/t.xlsx", "Top/Sub/s.xlsx"}));
}

void TestDragDrop::hiddenArchiveInsideDroppedFolder()
{
    FakeFileSystem fs;
    // Within a scanned folder, the values the folder-scan tests name hidden archive (34) keep a
    // file out and hidden system (22) keep a folder out; hidden-read-only (35) stays in.
    fs.addFile(QStringLiteral("/d/a.txt"));
    fs.addFile(QStringLiteral("/d/hidden.txt"), 34);
    fs.addFile(QStringLiteral("/d/hidden-read-only.txt"), 35);
    fs.addFolder(QStringLiteral("/d/Private"), 22);
    fs.addFile(QStringLiteral("/d/Private/p.txt"));
    ScriptedDialogs dialogs;
    FileList list;
    // hidden.txt is also dropped on its own, which gives it a row after the folder's files even
    // though the scan of /d skips it.
    DropOnList(list, dialogs, {QStringLiteral("/d"), QStringLiteral("/d/hidden.txt")}, fs);
    QCOMPARE(list.rows(), (QStringList{"/d/a.txt", "/d/hidden-read-only.txt", "/d/hidden.txt"}));
}

// The window closed while a dropped folder was scanned: neither that folder's files
// nor the paths dropped after it are appended.
void TestDragDrop::closedListTakesNoMoreDrops()
{
    FakeFileSystem fs;
    fs.addFile(QStringLiteral("/d/in.txt"));
    fs.addFile(QStringLiteral("/d/sub/deep.txt"));
    fs.addFile(QStringLiteral("/f.txt"));
    FileList list;
    ScriptedDialogs dialogs;
    // The hook runs as DropOnList lists a folder, so the list closes during the scan of /d, before
    // /f.txt is reached.
    fs.onListing = [&](const QString&) { list.close(); };
    DropOnList(list, dialogs, {QStringLiteral("/d"), QStringLiteral("/f.txt")}, fs);
    QCOMPARE(list.rows(), QStringList());
}

QTEST_GUILESS_MAIN(TestDragDrop)
#include "tst_dragdrop.moc"
