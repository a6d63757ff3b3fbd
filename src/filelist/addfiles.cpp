#include "filelist/addfiles.h"

#include "ground/dialogs.h"
#include "ground/errorreport.h"

namespace padwell
{

namespace
{

const QString DialogTitle = QStringLiteral("Add File(s) - Hold Ctrl to select multiple files");
const QString ExcelFilter = QStringLiteral("Excel Files (*.xl*)|*.xl*|");
const QString TooManyFiles = QStringLiteral("You've selected too many files to add.") +
                             QStringLiteral("\r\r") +
                             QStringLiteral("Please try adding via the \"Add All\" button.");

constexpr QChar Separator = u'/';

// A multiple selection in the Windows dialog comes back as the folder followed by the
// names in it. The Qt dialog returns full paths; they are taken apart the same way, so
// the rows are built, and measured against the name buffer, as there.
struct Selection {
    QString folder;
    QStringList names;
};

QString folderOf(const QString& path)
{
    const qsizetype cut = path.lastIndexOf(Separator);
    return cut <= 0 ? path.left(cut + 1) : path.left(cut);
}

QString prefixOf(const QString& folder)
{
    return folder.isEmpty() || folder.endsWith(Separator) ? folder : folder + Separator;
}

Selection splitSelection(const QStringList& paths)
{
    Selection selection;
    selection.folder = folderOf(paths.first());
    for (const QString& path : paths) {
        while (!selection.folder.isEmpty() && !path.startsWith(prefixOf(selection.folder))) {
            const QString parent = folderOf(selection.folder);
            selection.folder = parent == selection.folder ? QString() : parent;
        }
    }
    const qsizetype skip = prefixOf(selection.folder).size();
    for (const QString& path : paths)
        selection.names.append(path.mid(skip));
    return selection;
}

QString joinToFolder(const QString& folder, const QString& name)
{
    return prefixOf(folder) + name;
}

} // namespace

qsizetype SelectionBufferLength(const QStringList& chosenPaths)
{
    if (chosenPaths.isEmpty())
        return 0;
    if (chosenPaths.size() == 1)
        return chosenPaths.first().size() + 2;
    const Selection selection = splitSelection(chosenPaths);
    qsizetype length = selection.folder.size() + 1;
    for (const QString& name : selection.names)
        length += name.size() + 1;
    return length + 1;
}

void AddExcelFiles(FileList& list, Dialogs& dialogs)
{
    ErrorTrap trap(dialogs, Location::AddFiles);

    // [100-106] The dialog is set up afresh on every click: no file name, multiple
    // selection, the title and the one filter.
    QStringList chosen;
    bool fits = true;
    trap.step(108, [&] {
        chosen = dialogs.openFiles(DialogTitle, ExcelFilter);
        fits = SelectionBufferLength(chosen) <= FileNameBufferLength;
    });
    if (!fits) {
        dialogs.message(TooManyFiles, MessageButtons::Ok, MessageIcon::None);
        return;
    }
    if (trap.test(110, [&] { return chosen.isEmpty(); }))
        return;

    Selection selection;
    trap.step(112, [&] {
        if (chosen.size() > 1)
            selection = splitSelection(chosen);
    });
    if (trap.test(114, [&] { return chosen.size() == 1; })) {
        QString path;
        trap.step(116, [&] { path = chosen.first(); });
        trap.step(118, [&] { list.append(path); });
        return;
    }
    // The join never doubles the separator, and on Linux a backslash is an ordinary
    // name character: a backslash clean-up would turn a name holding "\\" into the
    // name of another file.
    for (const QString& name : std::as_const(selection.names)) { // [120-126]
        QString path;
        trap.step(128, [&] { path = joinToFolder(selection.folder, name); });
        trap.step(132, [&] { list.append(path); });
    }
}

} // namespace padwell
