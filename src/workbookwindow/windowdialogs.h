#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace padwell::builtin
{

// The boxes the workbook window shows: the program shows Qt dialogs, tests script the
// answers. Each call blocks until the user answers.
class WindowDialogs
{
public:
    enum class SaveAnswer { Save, Discard, Cancel };

    virtual ~WindowDialogs() = default;

    // "Save changes to Book1.xlsx?" when an unsaved workbook window is closed.
    virtual SaveAnswer askSaveChanges(QWidget* window, const QString& fileName) = 0;

    // One question for every unsaved workbook when all windows close at once; Save
    // saves them all, Discard closes them all unsaved.
    virtual SaveAnswer askSaveAllChanges(QWidget* window, const QStringList& workbookNames) = 0;

    // Where to save a copy; starts at `suggestedPath`. Empty on Cancel.
    virtual QString askSaveTarget(QWidget* window, const QString& suggestedPath,
                                  const QString& filter) = 0;

    // A failure the user must know about (a save that did not happen).
    virtual void showError(QWidget* window, const QString& text) = 0;
};

} // namespace padwell::builtin
