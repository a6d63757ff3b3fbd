/*
 * Checks the "add all files in folder" flow and its helpers. AddAllFilesInFolder asks for an
 * extension and then a folder, saves both in Settings, shows a busy pointer while it scans breadth
 * first, and appends matches to a FileList. Scan wires one fresh set of dialogs, settings, pointer
 * and list to it, and run() queues the two answers before each call. Trees come either from disk
 * via MakeTree or from FakeFileSystem, whose attributes, refusals and onListing hook reach cases a
 * real disk cannot. MatchesWildcard, HasSpecialCharacters and GetSubDirectories2016 are also
 * tested on their own.
 */
#include "fakefilesystem.h"
#include "filelist/folderscan.h"
#include "ground/settings.h"
#include "support/recordingpointer.h"
#include "support/scripteddialogs.h"
#include "treebuilder.h"

#include "ground/errorreport.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace padwell;
using padwell::test::FakeFileSystem;
using padwell::test::MakeTree;
using padwell::test::RecordingPointer;
using padwell::test::ScriptedDialogs;
using Kind = padwell::test::ScriptedDialogs::Shown::Kind;

namespace
{

// Exact prompt text of the extension input box, compared in promptsAndDefaults.
const QString ExtensionPrompt =
    QStringLiteral("Enter file extension to load:\r\r(* for all files, txt for all txt files, "
                   "doc for all doc files, etc.)");

// One press of "Add All Excel Files In Folder" with the given answers.
struct Scan {
    // settings lives in a file inside settingsDir, so each Scan starts with no saved values. This
    // relies on settingsDir being declared before settings, because members are built in
    // declaration order.
    Scan() : settings(settingsDir.filePath(QStringLiteral("padwell.ini"))) {}

    QStringList run(const QString& extension, const QString& folder,
                    const FileSystem& fileSystem = PlatformFileSystem())
    {
        // A null extension or folder stands for a cancelled dialog, as cancelledPrompt and
        // cancelledBrowser use it.
        dialogs.inputs.enqueue(extension);
        dialogs.folders.enqueue(folder);
        // fileSystem defaults to the real disk. The returned rows include any rows added by
        // earlier runs on the same Scan.
        AddAllFilesInFolder(list, dialogs, settings, pointer, fileSystem);
        return list.rows();
    }

    QTemporaryDir settingsDir;
    Settings settings;
    ScriptedDialogs dialogs;
    RecordingPointer pointer;
    FileList list;
};

QStringList prefixed(const QString& folder, const QStringList& names)
{
    QStringList paths;
    for (const QString& name : names)
        paths.append(folder + u'/' + name);
    return paths;
}

// A tree of /r in memory: own.xlsx, then S (s.xlsx, T/t.xlsx) and N (n.xlsx).
void addSampleTree(FakeFileSystem& fs)
{
    fs.addFile(QStringLiteral("/r/own.xlsx"));
    fs.addFile(QStringLiteral("/r/S/s.xlsx"));
    fs.addFile(QStringLiteral("/r/S/T/t.xlsx"));
    fs.addFile(QStringLiteral("/r/N/n.xlsx"));
}

} // namespace

class TestFolderScan : public QObject
{
    Q_OBJECT

private slots:
    void breadthFirstOrder();
    void patterns_data();
    void patterns();
    void tildeNamesAreLeftOut();
    void backslashesInNamesAreKept();
    void hiddenArchiveFiles_data();
    void hiddenArchiveFiles();
    void dotFilesAreHiddenArchiveFiles();
    void protectedFolders_data();
    void protectedFolders();
    void chosenRootIsAlwaysSearched();
    void specialFolderNames_data();
    void specialFolderNames();
    void hasSpecialCharacters_data();
    void hasSpecialCharacters();
    void unreadableFolders_data();
    void unreadableFolders();
    void permissionDeniedOnDisk();
    void symbolicLinkLoop();
    void linkOutOfTheTreeIsFollowed();
    void promptsAndDefaults();
    void settingsWrittenBeforeBrowserAndScan();
    void cancelledPrompt();
    void cancelledBrowser();
    void wildcards_data();
    void wildcards();
    void treeDeeperThan260Characters();
    void closedListStopsTheScan();
};

void TestFolderScan::breadthFirstOrder()
{
    QTemporaryDir root;
    MakeTree(root.path(), {"top.xlsx", "A/a.xlsx", "A/AA/aa.xlsx", "A/AA/AAA/aaa.xlsx", "B/b.xlsx",
                           "B/BB/bb.xlsx", "z.xlsx"});
    Scan scan;
    // Breadth first: the chosen folder's files, then A's and B's, then AA's and BB's, then AAA's.
    // A's branch is not followed to its bottom before B is searched.
    QCOMPARE(scan.run(QStringLiteral("xl*"), root.path()),
             prefixed(root.path(), {"top.xlsx", "z.xlsx", "A/a.xlsx", "B/b.xlsx", "A/AA/aa.xlsx",
                                    "B/BB/bb.xlsx", "A/AA/AAA/aaa.xlsx"}));

    // GetSubDirectories2016 grows the list in place from a seed that ends in '/'. The seed stays
    // first, and every folder it adds also ends in '/'.
    QStringList folders{root.path() + u'/'};
    GetSubDirectories2016(folders, true, scan.dialogs);
    QCOMPARE(folders, prefixed(root.path(), {"", "A/", "B/", "A/AA/", "B/BB/", "A/AA/AAA/"}));
    QVERIFY(scan.dialogs.messages().isEmpty());
}

void TestFolderScan::patterns_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QStringList>("expected");
    // xl* matches on the extension with case ignored, so h.xl and E.XLSX match while the bare name
    // xlsx, which has no dot, does not.
    QTest::newRow("default xl*") << "xl*" << QStringList{"a.xls",  "b.xlsx", "c.xlsm",
                                                         "d.xlsb", "E.XLSX", "h.xl"};
    // The leading dot is not dropped, and no file matches.
    QTest::newRow("leading dot") << ".xls" << QStringList{};
    // * takes every file, including the name without a dot.
    QTest::newRow("every file") << "*"
                                << QStringList{"a.xls", "b.xlsx", "c.xlsm", "d.xlsb", "E.XLSX",
                                               "f.csv", "g.txt",  "h.xl",   "xlsx"};
    QTest::newRow("txt") << "txt" << QStringList{"g.txt"};
}

void TestFolderScan::patterns()
{
    QFETCH(QString, extension);
    QFETCH(QStringList, expected);
    QTemporaryDir root;
    MakeTree(root.path(),
             {"a.xls", "b.xlsx", "c.xlsm", "d.xlsb", "E.XLSX", "f.csv", "g.txt", "h.xl", "xlsx"});
    Scan scan;
    QCOMPARE(scan.run(extension, root.path()), prefixed(root.path(), expected));
}

void TestFolderScan::tildeNamesAreLeftOut()
{
    QTemporaryDir root;
    // Only names that start with '~' are left out, in sub-folders as well; x~.xlsx stays.
    MakeTree(root.path(), {"~$Book.xlsx", "Book.xlsx", "A/~lock.xlsx", "A/x~.xlsx"});
    Scan scan;
    QCOMPARE(scan.run(QStringLiteral("xl*"), root.path()),
             prefixed(root.path(), {"Book.xlsx", "A/x~.xlsx"}));
}

// On Linux a backslash is an ordinary name character: rows must name the files found,
// whatever runs of backslashes their names or their folders' names hold.
void TestFolderScan::backslashesInNamesAreKept()
{
    QTemporaryDir root;
    // These are raw strings: the names hold two, two and three backslashes, the last run sitting
    // in a folder name.
    const QStringList found{R"(\\lead.xlsx)", R"(a\\b.xlsx)", R"(x\\\y/in.xlsx)"};
    MakeTree(root.path(), found);
    Scan scan;
    const QStringList rows = scan.run(QStringLiteral("xl*"), root.path());
    QCOMPARE(rows, prefixed(root.path(), found));
    // Each row must name a real file, so backslashes are neither collapsed nor read as separators.
    for (const QString& row : rows)
        QVERIFY2(QFileInfo(row).isFile(), qPrintable(row));
}

void TestFolderScan::hiddenArchiveFiles_data()
{
    QTest::addColumn<int>("attributes");
    QTest::addColumn<bool>("added");
    // Only the value named hidden archive is skipped; adding read-only or system, or leaving out
    // archive, lets the file in.
    QTest::newRow("hidden archive") << 34 << false;
    QTest::newRow("hidden archive read-only") << 35 << true;
    QTest::newRow("hidden without archive") << 2 << true;
    QTest::newRow("hidden system archive") << 38 << true;
    QTest::newRow("archive") << 32 << true;
}

void TestFolderScan::hiddenArchiveFiles()
{
    QFETCH(int, attributes);
    QFETCH(bool, added);
    FakeFileSystem fs;
    fs.addFile(QStringLiteral("/r/a.xlsx"));
    fs.addFile(QStringLiteral("/r/b.xlsx"), attributes);
    // The same attributes on a file in sub-folder S check that the rule holds below the chosen
    // folder too.
    fs.addFile(QStringLiteral("/r/S/b.xlsx"), attributes);
    Scan scan;
    const QStringList expected =
        added ? QStringList{"/r/a.xlsx", "/r/b.xlsx", "/r/S/b.xlsx"} : QStringList{"/r/a.xlsx"};
    QCOMPARE(scan.run(QStringLiteral("xl*"), QStringLiteral("/r"), fs), expected);
}

void TestFolderScan::dotFilesAreHiddenArchiveFiles()
{
    QTemporaryDir root;
    MakeTree(root.path(), {".Book.xlsx", "Book.xlsx", ".folder/in.xlsx"});
    // On disk a dot file reports the value the hidden archive row uses and is skipped. A dot
    // folder reports 18, the value protectedFolders names hidden, and is still searched.
    QCOMPARE(PlatformFileSystem().attributes(root.filePath(".Book.xlsx")), 34);
    QCOMPARE(PlatformFileSystem().attributes(root.filePath(".folder")), 18);
    Scan scan;
    QCOMPARE(scan.run(QStringLiteral("xl*"), root.path()),
             prefixed(root.path(), {"Book.xlsx", ".folder/in.xlsx"}));
}

void TestFolderScan::protectedFolders_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("attributes");
    QTest::addColumn<QStringList>("expected");
    // A folder with the hidden system value (22), or that value with the linked flag (1046), is
    // skipped along with everything beneath it. Hidden alone or system alone is still searched.
    QTest::newRow("hidden system sub-folder")
        << "/r/S" << 22 << QStringList{"/r/own.xlsx", "/r/N/n.xlsx"};
    QTest::newRow("hidden system linked sub-folder")
        << "/r/S" << 1046 << QStringList{"/r/own.xlsx", "/r/N/n.xlsx"};
    QTest::newRow("hidden sub-folder")
        << "/r/S" << 18
        << QStringList{"/r/own.xlsx", "/r/S/s.xlsx", "/r/N/n.xlsx", "/r/S/T/t.xlsx"};
    QTest::newRow("system sub-folder")
        << "/r/S" << 20
        << QStringList{"/r/own.xlsx", "/r/S/s.xlsx", "/r/N/n.xlsx", "/r/S/T/t.xlsx"};
    QTest::newRow("protected deeper folder")
        << "/r/S/T" << 22 << QStringList{"/r/own.xlsx", "/r/S/s.xlsx", "/r/N/n.xlsx"};
    // When the chosen folder itself carries 22, its own files are still added but none of its
    // sub-folders is searched.
    QTest::newRow("chosen folder protected: own files only")
        << "/r" << 22 << QStringList{"/r/own.xlsx"};
}

void TestFolderScan::protectedFolders()
{
    QFETCH(QString, folder);
    QFETCH(int, attributes);
    QFETCH(QStringList, expected);
    FakeFileSystem fs;
    addSampleTree(fs);
    fs.setAttributes(folder, attributes);
    Scan scan;
    QCOMPARE(scan.run(QStringLiteral("xl*"), QStringLiteral("/r"), fs), expected);
    QVERIFY(scan.dialogs.messages().isEmpty());
}

void TestFolderScan::chosenRootIsAlwaysSearched()
{
    FakeFileSystem fs;
    // Unlike the protected /r row, the root "/" with the same value still has its sub-folder
    // searched.
    fs.setAttributes(QStringLiteral("/"), 22);
    fs.addFile(QStringLiteral("/Book1.xls"));
    fs.addFile(QStringLiteral("/data/Book2.xls"));
    Scan scan;
    QCOMPARE(scan.run(QStringLiteral("xl*"), QStringLiteral("/"), fs),
             (QStringList{"/Book1.xls", "/data/Book2.xls"}));
}

void TestFolderScan::specialFolderNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("scanned");
    // A folder whose name holds a character that HasSpecialCharacters flags is skipped with its
    // whole subtree; other non-ASCII names are searched.
    QTest::newRow("control character") << QStringLiteral("Tab\tName") << false;
    QTest::newRow("C1 control") << QStringLiteral("a\u0085b") << false;
    QTest::newRow("question mark") << QStringLiteral("What?") << false;
    QTest::newRow("curly apostrophe") << QStringLiteral("Bob\u2019s") << true;
    QTest::newRow("euro sign") << QStringLiteral("Costs \u20AC") << true;
    QTest::newRow("Japanese") << QStringLiteral("\u65E5\u672C") << true;
    QTest::newRow("accented letter") << QStringLiteral("Caf\u00E9") << true;
    QTest::newRow("plain") << QStringLiteral("Reports 2021") << true;
}

void TestFolderScan::specialFolderNames()
{
    QFETCH(QString, name);
    QFETCH(bool, scanned);
    QTemporaryDir root;
    MakeTree(root.path(), {"own.xlsx", name + "/in.xlsx", name + "/deeper/below.xlsx"});
    const QStringList expected =
        scanned
            ? prefixed(root.path(), {"own.xlsx", name + "/in.xlsx", name + "/deeper/below.xlsx"})
            : prefixed(root.path(), {"own.xlsx"});
    Scan scan;
    QCOMPARE(scan.run(QStringLiteral("xl*"), root.path()), expected);
}

void TestFolderScan::hasSpecialCharacters_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("special");
    // Flagged: the tested control codes 1, 31, 127, 129 and 159, and '?'. Not flagged: an empty
    // name, printable ASCII, 160, 255, characters above 255, and a character outside the 16-bit
    // range, which is held as a surrogate pair.
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("printable ASCII") << QStringLiteral("Normal Folder (2)") << false;
    QTest::newRow("code 1") << QStringLiteral("a\u0001") << true;
    QTest::newRow("code 31") << QStringLiteral("a\u001F") << true;
    QTest::newRow("code 127") << QStringLiteral("a\u007F") << true;
    QTest::newRow("C1 control 129") << QStringLiteral("a\u0081") << true;
    QTest::newRow("C1 control 159") << QStringLiteral("a\u009F") << true;
    QTest::newRow("en dash") << QStringLiteral("a\u2013b") << false;
    QTest::newRow("non-breaking space 160") << QStringLiteral("a\u00A0b") << false;
    QTest::newRow("y diaeresis 255") << QStringLiteral("\u00FF") << false;
    QTest::newRow("A macron") << QStringLiteral("\u0100") << false;
    QTest::newRow("outside the 16-bit range") << QStringLiteral("\U0001F600") << false;
    QTest::newRow("question mark") << QStringLiteral("?") << true;
}

void TestFolderScan::hasSpecialCharacters()
{
    QFETCH(QString, name);
    QFETCH(bool, special);
    QCOMPARE(HasSpecialCharacters(name), special);
}

void TestFolderScan::unreadableFolders_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("reports");
    // 70 and 76, named permission denied and path not found, drop S and its files without a
    // message; the error text is the same in every row.
    QTest::newRow("permission denied")
        << 70 << QStringList{"/r/own.xlsx", "/r/N/n.xlsx"} << QStringList{};
    QTest::newRow("path not found")
        << 76 << QStringList{"/r/own.xlsx", "/r/N/n.xlsx"} << QStringList{};
    // Any other failure is reported; the folder stays, only its sub-folders are lost.
    QTest::newRow("other failure")
        << 5 << QStringList{"/r/own.xlsx", "/r/S/s.xlsx", "/r/N/n.xlsx"}
        << QStringList{errorReportText(QStringLiteral("Invalid procedure call or argument"),
                                       Location::SubDirectories, 118)};
}

void TestFolderScan::unreadableFolders()
{
    QFETCH(int, number);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, reports);
    FakeFileSystem fs;
    addSampleTree(fs);
    // refuse makes the listing of /r/S fail with the given error.
    fs.refuse(QStringLiteral("/r/S"),
              Error(number, QStringLiteral("Invalid procedure call or argument")));
    Scan scan;
    QCOMPARE(scan.run(QStringLiteral("xl*"), QStringLiteral("/r"), fs), expected);
    QCOMPARE(scan.dialogs.messages(), reports);
    // The pointer ends back at Default even when a failure was reported.
    QCOMPARE(scan.pointer.mousePointer(), MousePointer::Default);
}

void TestFolderScan::permissionDeniedOnDisk()
{
    QTemporaryDir root;
    MakeTree(root.path(),
             {"own.xlsx", "Locked/in.xlsx", "Locked/deeper/below.xlsx", "Open/o.xlsx"});
    const QString locked = root.filePath(QStringLiteral("Locked"));
    // With every permission removed, listing Locked should fail with permission denied.
    QVERIFY(QFile::setPermissions(locked, QFileDevice::Permissions()));
    // A user who can still read the folder, such as root, cannot exercise the refusal. Permissions
    // are restored before skipping so QTemporaryDir can remove the folder.
    if (::access(QFile::encodeName(locked).constData(), R_OK) == 0) {
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
        QSKIP("This user reads folders whatever their permissions (root); "
              "the fake file system covers the refusal.");
    }
    Scan scan;
    const QStringList rows = scan.run(QStringLiteral("xl*"), root.path());
    // Permissions are restored before any QCOMPARE, because a failed compare returns at once and
    // would leave the folder locked for cleanup.
    QFile::setPermissions(locked,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The locked folder and its subtree are left out without a message, while Open is searched.
    QCOMPARE(rows, prefixed(root.path(), {"own.xlsx", "Open/o.xlsx"}));
    QVERIFY(scan.dialogs.messages().isEmpty());
}

void TestFolderScan::symbolicLinkLoop()
{
    QTemporaryDir root;
    MakeTree(root.path(), {"A/a.xlsx", "own.xlsx"});
    // A/up leads back to the top; B is a second way into A.
    QVERIFY(QFile::link(root.path(), root.filePath(QStringLiteral("A/up"))));
    QVERIFY(QFile::link(root.filePath(QStringLiteral("A")), root.filePath(QStringLiteral("B"))));
    Scan scan;
    // Each real file appears once, under its real folder: neither A/up nor B adds rows, and the
    // loop ends.
    QCOMPARE(scan.run(QStringLiteral("xl*"), root.path()),
             prefixed(root.path(), {"own.xlsx", "A/a.xlsx"}));
    QVERIFY(scan.dialogs.messages().isEmpty());
}

void TestFolderScan::linkOutOfTheTreeIsFollowed()
{
    QTemporaryDir root;
    QTemporaryDir elsewhere;
    MakeTree(elsewhere.path(), {"far.xlsx"});
    MakeTree(root.path(), {"own.xlsx"});
    QVERIFY(QFile::link(elsewhere.path(), root.filePath(QStringLiteral("Linked"))));
    // A link to a folder reports Directory plus ReparsePoint, yet it is followed when it leads out
    // of the tree.
    QCOMPARE(PlatformFileSystem().attributes(root.filePath(QStringLiteral("Linked"))),
             FileAttribute::Directory | FileAttribute::ReparsePoint);
    Scan scan;
    QCOMPARE(scan.run(QStringLiteral("xl*"), root.path()),
             prefixed(root.path(), {"own.xlsx", "Linked/far.xlsx"}));
}

void TestFolderScan::promptsAndDefaults()
{
    FakeFileSystem fs;
    Scan scan;
    // A null folder cancels the browser, so only the two dialogs are recorded and fs is never
    // listed.
    scan.run(QStringLiteral("xl*"), QString(), fs);
    QCOMPARE(scan.dialogs.prompts(), QStringList{ExtensionPrompt});
    // With nothing saved, the extension defaults to xl* and the folder dialog's caption, which
    // carries the starting folder, is empty.
    QCOMPARE(scan.dialogs.lastInputDefaults, QStringList{"xl*"});
    QCOMPARE(scan.dialogs.shown.at(0).caption, QString()); // the application title
    QCOMPARE(scan.dialogs.shown.at(1).kind, Kind::ChooseFolder);
    QCOMPARE(scan.dialogs.shown.at(1).text, QStringLiteral("Please select folder:"));
    QCOMPARE(scan.dialogs.shown.at(1).caption, QString());

    scan.settings.write(SettingKey::Extension, QStringLiteral("csv"));
    scan.settings.write(SettingKey::LastFolder, QStringLiteral("/data/last"));
    // clear() drops the recorded dialogs, so shown.at(1) is this run's folder dialog again.
    scan.dialogs.clear();
    scan.run(QStringLiteral("csv"), QString(), fs);
    QCOMPARE(scan.dialogs.lastInputDefaults.last(), QStringLiteral("csv"));
    // The saved extension becomes the input default, and the saved last folder becomes the
    // browser's caption.
    QCOMPARE(scan.dialogs.shown.at(1).caption, QStringLiteral("/data/last"));
}

void TestFolderScan::settingsWrittenBeforeBrowserAndScan()
{
    FakeFileSystem fs;
    addSampleTree(fs);
    Scan scan;
    scan.settings.write(SettingKey::LastFolder, QStringLiteral("/old"));
    QString extensionWhileBrowsing;
    // Reads the saved extension at the moment the folder dialog appears, showing that it is
    // written before browsing.
    scan.dialogs.onShow = [&](const ScriptedDialogs::Shown& shown) {
        if (shown.kind == Kind::ChooseFolder)
            extensionWhileBrowsing = scan.settings.read(SettingKey::Extension, {});
    };
    QString folderWhileScanning;
    MousePointer pointerWhileScanning = MousePointer::Default;
    // Runs as each folder is listed; by then the new last folder must already be saved and the
    // pointer busy.
    fs.onListing = [&](const QString&) {
        folderWhileScanning = scan.settings.read(SettingKey::LastFolder, {});
        pointerWhileScanning = scan.pointer.mousePointer();
    };
    scan.run(QStringLiteral("xlsx"), QStringLiteral("/r"), fs);
    QCOMPARE(extensionWhileBrowsing, QStringLiteral("xlsx"));
    QCOMPARE(folderWhileScanning, QStringLiteral("/r"));
    QCOMPARE(pointerWhileScanning, MousePointer::Busy);
    // The pointer changes exactly twice: busy for the scan, then back to default.
    QCOMPARE(scan.pointer.changes,
             (QList<MousePointer>{MousePointer::Busy, MousePointer::Default}));
}

void TestFolderScan::cancelledPrompt()
{
    FakeFileSystem fs;
    addSampleTree(fs);
    Scan scan;
    scan.settings.write(SettingKey::Extension, QStringLiteral("csv"));
    // A null extension cancels: no browser is shown, the saved extension is kept and the pointer
    // is untouched.
    QVERIFY(scan.run(QString(), QStringLiteral("/r"), fs).isEmpty());
    QCOMPARE(scan.dialogs.count(Kind::ChooseFolder), 0);
    QCOMPARE(scan.settings.read(SettingKey::Extension, {}), QStringLiteral("csv"));
    QVERIFY(scan.pointer.changes.isEmpty());
}

void TestFolderScan::cancelledBrowser()
{
    FakeFileSystem fs;
    addSampleTree(fs);
    Scan scan;
    scan.settings.write(SettingKey::LastFolder, QStringLiteral("/old"));
    // Cancelling the browser still saves the extension just typed, but the last folder stays as it
    // was.
    QVERIFY(scan.run(QStringLiteral("txt"), QString(), fs).isEmpty());
    QCOMPARE(scan.settings.read(SettingKey::Extension, {}), QStringLiteral("txt"));
    QCOMPARE(scan.settings.read(SettingKey::LastFolder, {}), QStringLiteral("/old"));
    QVERIFY(scan.pointer.changes.isEmpty());
    QVERIFY(scan.dialogs.messages().isEmpty());
}

void TestFolderScan::wildcards_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("matches");
    QTest::newRow("extension run") << "Book.xlsx"
                                   << "*.xl*" << true;
    QTest::newRow("letter case ignored") << "BOOK.XLSX"
                                         << "*.xl*" << true;
    QTest::newRow("other extension") << "Book.csv"
                                     << "*.xl*" << false;
    // A dot in the pattern needs a dot in the name.
    QTest::newRow("no dot, no extension pattern") << "xlsx"
                                                  << "*.xl*" << false;
    // A trailing .* also matches a name with no dot at all, so Book.* takes Book but not Bookx.
    QTest::newRow("star dot star takes names without a dot") << "README"
                                                             << "*.*" << true;
    QTest::newRow("name dot star takes the bare name") << "Book"
                                                       << "Book.*" << true;
    // Two dots in the pattern need two dots in the name.
    QTest::newRow("two dots") << "Book.xls"
                              << "*..xls" << false;
    QTest::newRow("two dots in the name") << "Book..xls"
                                          << "*..xls" << true;
    QTest::newRow("question mark is one character") << "a.txt"
                                                    << "?.txt" << true;
    QTest::newRow("question mark is not two") << "ab.txt"
                                              << "?.txt" << false;
    QTest::newRow("inner star") << "Report 2021 final.xlsx"
                                << "Report*final.xl*" << true;
    QTest::newRow("star dot stars takes the bare name") << "Book"
                                                        << "B*k.**" << true;
    QTest::newRow("dot star needs the rest of the name") << "Bookx"
                                                         << "Book.*" << false;
    // The '?' needs one real character even when every other part could match nothing.
    QTest::newRow("question mark before dot star needs a character") << ""
                                                                     << "*?*.*" << false;

    // Every "*" could start anywhere: trying each split in turn never ends on names
    // like these.
    const QString as(60, u'a');
    const QString manyStars = QStringLiteral("*a*a*a*a*a*a*a*a*a*a*a*a*a*a");
    QTest::newRow("many stars, last letter missing") << as << manyStars + "*b" << false;
    QTest::newRow("many stars, last letter present") << as + "b" << manyStars + "*b" << true;
    // manyStars needs 14 a's in order, with case ignored: 13 a's fail and 14 uppercase A's pass.
    QTest::newRow("many stars, too few letters") << QString(13, u'a') << manyStars << false;
    QTest::newRow("many stars, letters just enough") << QString(14, u'A') << manyStars << true;
    QTest::newRow("many stars and dot star, bare name") << as << manyStars + "*.*" << true;
    QTest::newRow("many stars and dot star, wrong extension")
        << as + ".b" << manyStars + "*.c*" << false;
}

void TestFolderScan::wildcards()
{
    QFETCH(QString, name);
    QFETCH(QString, pattern);
    QFETCH(bool, matches);
    QCOMPARE(MatchesWildcard(name, pattern), matches);
}

// Linux paths reach 4096 bytes; a deep tree is scanned to its bottom.
void TestFolderScan::treeDeeperThan260Characters()
{
    QTemporaryDir root;
    // Each level is 6 + 44 + 1 = 51 characters, so eight levels add 408 to the root path, past the
    // 400 checked below.
    const QString level = QStringLiteral("level-") + QString(44, u'x') + u'/';
    QStringList files;
    QString folder;
    for (int depth = 1; depth <= 8; ++depth) {
        folder += level;
        // One file per depth, book1.xlsx to book8.xlsx; with one file on each level, breadth-first
        // order equals depth order.
        files.append(folder + QStringLiteral("book%1.xlsx").arg(depth));
    }
    MakeTree(root.path(), files);
    QVERIFY(root.filePath(folder).size() > 400);
    Scan scan;
    QCOMPARE(scan.run(QStringLiteral("xl*"), root.path()), prefixed(root.path(), files));
    QVERIFY(scan.dialogs.messages().isEmpty());
}

// The window closed while the scan let it run (here: as /r is listed). The scan ends
// there: the failure /r/S would report and every row stay unseen.
void TestFolderScan::closedListStopsTheScan()
{
    FakeFileSystem fs;
    addSampleTree(fs);
    fs.refuse(QStringLiteral("/r/S"),
              Error(5, QStringLiteral("Invalid procedure call or argument")));
    Scan scan;
    // The hook fires on the first listing, that of /r.
    fs.onListing = [&](const QString&) { scan.list.close(); };
    QCOMPARE(scan.run(QStringLiteral("xl*"), QStringLiteral("/r"), fs), QStringList());
    QCOMPARE(scan.dialogs.messages(), QStringList());
}

QTEST_GUILESS_MAIN(TestFolderScan)
#include "tst_folderscan.moc"
