#pragma once

#include <QString>
#include <QStringList>

namespace padwell
{

enum class MessageButtons { Ok, YesNo };
enum class MessageIcon { None, Exclamation, Question, Information, Critical };
enum class MessageAnswer { Ok, Yes, No };

// Every modal box the program shows goes through this interface: the program shows
// Qt dialogs, tests script the answers. Each call blocks until the user answers.
// An empty caption means the application title.
class Dialogs
{
public:
    virtual ~Dialogs() = default;

    virtual MessageAnswer message(const QString& text, MessageButtons buttons, MessageIcon icon,
                                  const QString& caption = {}) = 0;

    // A plain input box. Cancel returns the empty text, as does an emptied field.
    virtual QString input(const QString& prompt, const QString& defaultText = {},
                          const QString& caption = {}) = 0;

    // The file-open dialog with multiple selection. Returns the chosen paths, none on Cancel.
    virtual QStringList openFiles(const QString& title, const QString& filter) = 0;

    // The folder browser, opening on `startFolder`. Returns the chosen folder or empty text.
    virtual QString chooseFolder(const QString& prompt, const QString& startFolder) = 0;

    // Asks the desktop to show a folder in its file browser.
    virtual void openFolder(const QString& folder) = 0;
};

} // namespace padwell
