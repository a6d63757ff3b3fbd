/*
 * Keeps every text the workbook window shows in one place, as inline constants and small functions
 * that fill names, counts, formats and failure descriptions into fixed sentences with
 * QString::arg. Nothing here reads any state: callers pass in every value that appears in the
 * text.
 */
#pragma once

#include <QString>
#include <QStringList>

// Every text the workbook window shows.
namespace padwell::builtin::WindowText
{

// The workbook as its window names it. A folder part tells apart windows of files with
// the same name: "Book1.xlsx (2024)".
inline QString workbookName(const QString& fileName, const QString& folderPart)
{
    // An empty folder part gives the bare file name; "a.xlsx" with "2024" gives "a.xlsx (2024)".
    return folderPart.isEmpty() ? fileName : QStringLiteral("%1 (%2)").arg(fileName, folderPart);
}

// "Book1.xlsx[*] (changed, not saved) - Padwell"; Qt shows "*" in place of "[*]"
// while the window is marked modified.
inline QString title(const QString& name, bool modified, const QString& applicationTitle)
{
    // Both forms keep "[*]" for Qt's modified marker; only the modified one adds the words. With
    // name "a.xlsx", modified true and title "T": "a.xlsx[*] (changed, not saved) - T".
    return modified ? QStringLiteral("%1[*] (changed, not saved) - %2").arg(name, applicationTitle)
                    : QStringLiteral("%1[*] - %2").arg(name, applicationTitle);
}

inline QString changeCount(qsizetype count)
{
    // Picks the singular or the plural: 0 gives "No changed cells", 1 gives "1 changed cell", 5
    // gives "5 changed cells".
    if (count == 0)
        return QStringLiteral("No changed cells");
    if (count == 1)
        return QStringLiteral("1 changed cell");
    return QStringLiteral("%1 changed cells").arg(count);
}

// Captions of the Changes menu's actions and the panel's labels for a cell's old and new content.
inline const QString PreviousChange = QStringLiteral("Previous Change");
inline const QString NextChange = QStringLiteral("Next Change");
inline const QString RevertThis = QStringLiteral("Revert This Change");
inline const QString RevertAll = QStringLiteral("Revert All");
inline const QString OldText = QStringLiteral("Was:");
inline const QString NewText = QStringLiteral("Now:");
inline const QString CellNotChanged = QStringLiteral("This cell was not changed.");

// A changed cell that shows the same text as before: what it held and holds.
inline QString holding(const QString& text, const QString& what)
{
    // holding("12", HoldsNumber) gives "12 (number)".
    return QStringLiteral("%1 (%2)").arg(text, what);
}
// Adds a format to a kind: withFormat("number", numberFormat("0.00")) gives "number, format 0.00".
inline QString withFormat(const QString& what, const QString& format)
{
    return QStringLiteral("%1, %2").arg(what, format);
}
// Short words naming what a cell holds, in the form the `what` arguments above take.
inline const QString HoldsNumber = QStringLiteral("number");
inline const QString HoldsDate = QStringLiteral("date");
inline const QString HoldsText = QStringLiteral("text");
inline const QString HoldsFormula = QStringLiteral("formula");
inline const QString HoldsBoolean = QStringLiteral("TRUE or FALSE");
inline const QString HoldsError = QStringLiteral("error");
inline const QString HoldsNothing = QStringLiteral("empty");
inline const QString GeneralFormat = QStringLiteral("General format");
inline const QString TextFormat = QStringLiteral("Text format");
inline QString numberFormat(const QString& code)
{
    return QStringLiteral("format %1").arg(code);
}

// The "&" marks the letter Qt underlines and uses as the menu mnemonic.
inline const QString FileMenu = QStringLiteral("&File");
inline const QString Save = QStringLiteral("&Save");
inline const QString SaveAs = QStringLiteral("Save &As...");
inline const QString Close = QStringLiteral("&Close");
inline const QString SaveAll = QStringLiteral("Save A&ll");
inline const QString CloseAll = QStringLiteral("Close A&ll");
inline const QString ChangesMenu = QStringLiteral("&Changes");

inline const QString SaveAsTitle = QStringLiteral("Save Workbook As");
// The suffix goes in as given, without its dot: "xlsm" gives "(*.xlsm)".
inline QString saveFilter(const QString& suffix)
{
    return QStringLiteral("Excel workbook (*.%1)").arg(suffix);
}

inline QString saveChangesQuestion(const QString& fileName)
{
    return QStringLiteral("Do you want to save the changes made to %1?").arg(fileName);
}
// The names follow a blank line, one per line.
inline QString saveAllChangesQuestion(const QStringList& workbookNames)
{
    return QStringLiteral("Do you want to save the changes made to these workbooks?\n\n%1")
        .arg(workbookNames.join(u'\n'));
}
inline const QString SaveAllChangesDetail =
    QStringLiteral("If you don't save, their changes are lost when the windows close.");
inline const QString SaveChangesDetail =
    QStringLiteral("If you don't save, the changes are lost when this window closes.");

// The description sits between blank lines, ahead of the advice to use Save As.
inline QString saveFailed(const QString& description)
{
    return QStringLiteral("The workbook was not saved.\n\n%1\n\n"
                          "Your changes are still open in this window. Use Save As to keep them in "
                          "another file.")
        .arg(description);
}
// The suffix is written after a dot: "xlsm" gives ".xlsm file".
inline QString wrongKind(const QString& suffix)
{
    return QStringLiteral(
               "The workbook was not saved.\n\nThis workbook can only be saved as a .%1 file: "
               "its content stays what it is, and another extension would not match it.")
        .arg(suffix);
}

inline QString chartSheetNote(const QString& sheetName)
{
    return QStringLiteral("%1 is a chart sheet. It has no cells to show or change.").arg(sheetName);
}
inline QString dialogSheetNote(const QString& sheetName)
{
    return QStringLiteral("%1 is a dialog sheet. It has no cells to show or change.")
        .arg(sheetName);
}
inline QString macroSheetNote(const QString& sheetName)
{
    return QStringLiteral(
               "%1 is a macro sheet. Its cells are not shown here and are never changed.")
        .arg(sheetName);
}
// A tab caption for a sheet whose state is other than visible.
inline QString hiddenSheetTab(const QString& sheetName)
{
    return QStringLiteral("%1 (hidden)").arg(sheetName);
}

inline const QString Ok = QStringLiteral("OK");
inline const QString Cancel = QStringLiteral("Cancel");
// Problems the prompt bar shows when a typed or accepted address cannot be used.
inline const QString NotABlock = QStringLiteral(
    "Not a block of cells. Select cells with the mouse, or type an address such as A1:A3,C5:D6.");
inline const QString NoWorksheet = QStringLiteral("Select cells on a worksheet.");
inline const QString NoSuchSheet = QStringLiteral("This workbook has no worksheet of that name.");

} // namespace padwell::builtin::WindowText
