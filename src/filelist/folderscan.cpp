#include "filelist/folderscan.h"

#include "ground/dialogs.h"
#include "ground/errorreport.h"
#include "ground/mousepointer.h"
#include "ground/settings.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>

#include <climits>
#include <optional>

namespace padwell
{

namespace
{

const QString ExtensionPrompt =
    QStringLiteral("Enter file extension to load:") + QStringLiteral("\r\r") +
    QStringLiteral("(* for all files, txt for all txt files, doc for all doc files, etc.)");
const QString DefaultExtension = QStringLiteral("xl*");
const QString FolderPrompt = QStringLiteral("Please select folder:");

constexpr QChar Separator = u'/';

// A path (or name) whose encoded form, with its terminating NUL, does not fit in
// PATH_MAX bytes cannot be handed to the system.
bool fitsPlatformPath(const QString& text)
{
    return QFile::encodeName(text).size() < PATH_MAX;
}

// Directory + system + hidden, with and without the reparse-point bit: folders the
// desktop keeps to itself.
constexpr int ProtectedFolder = 22;
constexpr int ProtectedLinkedFolder = 1046;

// Hidden + archive and nothing else: a file not meant to be added.
constexpr int HiddenArchiveFile = 34;

// Lets the window repaint and take input; false when the scan must end here.
bool yieldToWindowSystem(const ScanStopped& stopped)
{
    QCoreApplication::processEvents();
    return !(stopped && stopped());
}

ScanStopped listClosed(const FileList& list)
{
    return [&list] { return list.isClosed(); };
}

bool mayBeSearched(const QString& folder, const FileSystem& fileSystem)
{
    if (fileSystem.isRoot(folder))
        return true;
    const int bits = fileSystem.attributes(folder);
    return bits != ProtectedFolder && bits != ProtectedLinkedFolder;
}

bool isUnreadableFolder(const Error& failure)
{
    return failure.is(ErrorNumber::PermissionDenied) || failure.is(ErrorNumber::PathNotFound);
}

void collectSubDirectories(QStringList& folders, bool recurse, Dialogs& dialogs,
                           const FileSystem& fileSystem, QSet<QString>& met,
                           const ScanStopped& stopped)
{
    ErrorTrap trap(dialogs, Location::SubDirectories);
    QStringList newFolders; // [104]

    const QStringList passedIn = folders; // entries may be dropped from `folders` below
    for (const QString& f : passedIn) {   // [106]
        if (!IsFolder(f, fileSystem))     // [108]
            continue;
        if (!trap.test(110, [&] { return fitsPlatformPath(f); }))
            continue;
        bool searchable = true;
        trap.step(112, [&] { searchable = mayBeSearched(f, fileSystem); });
        if (!yieldToWindowSystem(stopped)) // [114]
            return;
        if (!searchable) // [116]
            continue;

        QStringList names;
        try {
            names = fileSystem.subFolders(f); // [118]
        } catch (const Error& failure) {
            // [138-148] A folder whose sub-folders cannot be read is dropped as a whole.
            if (isUnreadableFolder(failure))
                folders.removeOne(f);
            else
                trap.step(118,
                          [failed = std::current_exception()] { std::rethrow_exception(failed); });
            continue;
        } catch (...) {
            trap.step(118, [failed = std::current_exception()] { std::rethrow_exception(failed); });
            continue;
        }
        for (const QString& n : names) {
            if (!yieldToWindowSystem(stopped)) // [120]
                return;
            if (!fitsPlatformPath(n) || HasSpecialCharacters(n) || n.contains(u'?') ||
                n == QStringLiteral(".") || n == QStringLiteral("..")) // [124-130]
                continue;
            const QString folder = f + n + Separator; // [132]
            // A link back up the tree, or a second way into a folder already collected,
            // would list the same files again (or never end): each folder counts once.
            bool firstMeeting = true;
            trap.step(132, [&] {
                const QString identity = fileSystem.identity(folder);
                firstMeeting = !met.contains(identity);
                met.insert(identity);
            });
            if (firstMeeting)
                newFolders.append(folder); // [134]
        }
    }

    if (recurse && !newFolders.isEmpty()) // [150]
        collectSubDirectories(newFolders, true, dialogs, fileSystem, met, stopped);

    for (const QString& g : std::as_const(newFolders)) { // [152]
        if (!IsFolder(g, fileSystem))                    // [154]
            continue;
        if (!yieldToWindowSystem(stopped)) // [156]
            return;
        if (trap.test(158, [&] { return mayBeSearched(g, fileSystem); }))
            folders.append(g); // [160]
    }
}

// Runs the steps of a handler that has no error trap: a failing step is skipped
// without a word, and a failing test answers "no", so a file that cannot be examined
// is left out rather than stopping the program.
struct QuietSteps {
    template <typename Statement> bool step(int, Statement&& statement)
    {
        try {
            statement();
            return true;
        } catch (...) {
            return false;
        }
    }
    template <typename Condition> bool test(int, Condition&& condition)
    {
        try {
            return static_cast<bool>(condition());
        } catch (...) {
            return false;
        }
    }
};

// Appends the qualifying files of every collected folder; shared by the folder scan
// and dropped folders.
template <typename Steps>
void appendFilesOfFolders(FileList& list, Steps& trap, const QStringList& folders,
                          const QString& pattern, const FileSystem& fileSystem)
{
    if (list.isClosed())
        return;
    for (QString entry : folders) { // [116]
        trap.step(118, [&] { entry.chop(1); });
        QStringList names;
        trap.step(120, [&] { names = ListFilesInFolder(entry, pattern, fileSystem); });
        for (const QString& name : std::as_const(names)) { // [122]
            if (name.startsWith(u'~'))                     // [124]
                continue;
            // FolderEntry keeps the separator single even at the root, and on Linux a
            // backslash belongs to the name, so the path is appended as built.
            const QString path = entry + Separator + name; // [126]
            if (trap.test(128, [&] {
                    return IsExistingFile(path, fileSystem) &&
                           fileSystem.attributes(path) != HiddenArchiveFile;
                }))
                trap.step(128, [&] { list.append(path); });
        }
    }
}

bool sameLetter(QChar a, QChar b)
{
    return a.toCaseFolded() == b.toCaseFolded();
}

// "*" any run, "?" one character. When a letter fails to match, only the last "*"
// seen needs to take one more character: an earlier star's choice can never help
// where the later one's cannot, so the match takes at most name times pattern steps.
bool matchesWholeName(QStringView name, QStringView pattern)
{
    qsizetype n = 0;
    qsizetype p = 0;
    qsizetype lastStar = -1; // pattern position of the last "*" met
    qsizetype starTook = 0;  // where the name stood when that star was met
    while (n < name.size()) {
        if (p < pattern.size() && pattern.at(p) == u'*') {
            lastStar = p++;
            starTook = n;
        } else if (p < pattern.size() &&
                   (pattern.at(p) == u'?' || sameLetter(pattern.at(p), name.at(n)))) {
            ++p;
            ++n;
        } else if (lastStar >= 0) {
            p = lastStar + 1;
            n = ++starTook;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern.at(p) == u'*')
        ++p;
    return p == pattern.size();
}

// The pattern without a final "." followed by nothing but stars, if it ends so.
std::optional<QStringView> withoutDotStars(QStringView pattern)
{
    qsizetype end = pattern.size();
    while (end > 0 && pattern.at(end - 1) == u'*')
        --end;
    if (end == pattern.size() || end == 0 || pattern.at(end - 1) != u'.')
        return std::nullopt;
    return pattern.first(end - 1);
}

} // namespace

QString FolderEntry(const QString& folder)
{
    // The root "/" already ends with the separator; doubling it would carry "//" into
    // every row.
    return folder.endsWith(Separator) ? folder : folder + Separator;
}

QString BrowseForFolder(Dialogs& dialogs, const QString& prompt, const QString& startFolder)
{
    return dialogs.chooseFolder(prompt, startFolder);
}

void AddAllFilesInFolder(FileList& list, Dialogs& dialogs, Settings& settings, PointerHost& pointer,
                         const FileSystem& fileSystem)
{
    ErrorTrap trap(dialogs, Location::AddFolder);

    QString extension;
    trap.step(100, [&] {
        extension =
            dialogs.input(ExtensionPrompt, settings.read(SettingKey::Extension, DefaultExtension));
    });
    if (trap.test(102, [&] { return extension.isEmpty(); }))
        return;
    trap.step(104, [&] { settings.write(SettingKey::Extension, extension); });

    QString lastFolder;
    QString chosen;
    trap.step(106, [&] {
        lastFolder = settings.read(SettingKey::LastFolder, QString());
        chosen = BrowseForFolder(dialogs, FolderPrompt, lastFolder);
    });
    if (trap.test(108, [&] { return chosen.isEmpty(); }))
        return;
    trap.step(333, [&] { lastFolder = chosen; });
    trap.step(334, [&] { settings.write(SettingKey::LastFolder, lastFolder); });

    trap.step(110, [&] { pointer.setMousePointer(MousePointer::Busy); });
    QStringList folders;
    trap.step(112, [&] { folders = {FolderEntry(chosen)}; });
    trap.step(114,
              [&] { GetSubDirectories2016(folders, true, dialogs, fileSystem, listClosed(list)); });
    appendFilesOfFolders(list, trap, folders, QStringLiteral("*.") + extension, fileSystem);
    trap.step(132, [&] { pointer.setMousePointer(MousePointer::Default); });
}

void AppendFilesBelowFolder(FileList& list, Dialogs& dialogs, const QString& folder,
                            const QString& pattern, const FileSystem& fileSystem)
{
    QuietSteps quiet;
    QStringList folders;
    quiet.step(0, [&] {
        folders = {FolderEntry(folder)};
        GetSubDirectories2016(folders, true, dialogs, fileSystem, listClosed(list));
    });
    appendFilesOfFolders(list, quiet, folders, pattern, fileSystem);
}

void GetSubDirectories2016(QStringList& folders, bool recurse, Dialogs& dialogs,
                           const FileSystem& fileSystem, const ScanStopped& stopped)
{
    QSet<QString> met;
    for (const QString& folder : std::as_const(folders)) {
        try {
            met.insert(fileSystem.identity(folder));
        } catch (...) {
            // A folder that cannot be named is met as it comes.
        }
    }
    collectSubDirectories(folders, recurse, dialogs, fileSystem, met, stopped);
}

QStringList ListFilesInFolder(const QString& folder, const QString& pattern,
                              const FileSystem& fileSystem)
{
    const QString entry = folder.endsWith(Separator) ? folder : folder + Separator;
    QStringList names;
    for (const QString& name : fileSystem.files(entry)) {
        if (MatchesWildcard(name, pattern) && IsExistingFile(entry + name, fileSystem))
            names.append(name);
    }
    return names;
}

bool MatchesWildcard(const QString& name, const QString& pattern)
{
    if (matchesWholeName(name, pattern))
        return true;
    // A pattern ending in ".*" also takes names without that dot ("*.*" is every file,
    // "Book.*" finds "Book"), as the desktop's wildcards do.
    const std::optional<QStringView> stem = withoutDotStars(pattern);
    return stem && matchesWholeName(name, *stem);
}

bool IsExistingFile(const QString& path, const FileSystem& fileSystem)
{
    try {
        return fileSystem.isOpenableFile(path);
    } catch (...) {
        return false;
    }
}

bool IsFolder(const QString& path, const FileSystem& fileSystem)
{
    try {
        return (fileSystem.attributes(path) & FileAttribute::Directory) != 0;
    } catch (...) {
        return false;
    }
}

bool HasSpecialCharacters(const QString& name)
{
    // File names here are UTF-8, so every character has a code of its own: its code
    // point. What the scan refuses is what no name should hold: control characters
    // (C0, DEL, C1) and the "?" that stands for a character a system could not show.
    for (const char32_t code : name.toUcs4()) {
        if (code < 32 || code == u'?' || (code >= 127 && code <= 159))
            return true;
    }
    return false;
}

} // namespace padwell
