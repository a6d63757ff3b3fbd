#pragma once

#include "ground/dialogs.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QInputDialog;
class QMessageBox;

namespace padwell
{

// The program's modal boxes as Qt dialogs, all modal to the main window.
class QtDialogs : public Dialogs
{
public:
    // The window the boxes belong to; until it is set they have no parent.
    void setParentWindow(QWidget* window) { m_parent = window; }

    MessageAnswer message(const QString& text, MessageButtons buttons, MessageIcon icon,
                          const QString& caption = {}) override;
    QString input(const QString& prompt, const QString& defaultText = {},
                  const QString& caption = {}) override;
    QStringList openFiles(const QString& title, const QString& filter) override;
    QString chooseFolder(const QString& prompt, const QString& startFolder) override;
    void openFolder(const QString& folder) override;

private:
    QPointer<QWidget> m_parent;
};

// The boxes as QtDialogs shows them, built but not yet run.
std::unique_ptr<QMessageBox> BuildMessageBox(const QString& text, MessageButtons buttons,
                                             MessageIcon icon, const QString& caption,
                                             QWidget* parent);
std::unique_ptr<QInputDialog> BuildInputBox(const QString& prompt, const QString& defaultText,
                                            const QString& caption, QWidget* parent);

// The program's texts break their lines at CR LF or at a lone CR ("\r\r" leaves one
// empty line); a Qt label breaks only at LF and shows a lone CR as a space.
QString BoxText(const QString& text);

// Turns a filter written as "description|pattern|description|pattern|" into Qt's
// form, one "description (pattern)" per line. A description that already ends with
// its pattern in parentheses is kept as it is.
QString QtFileFilter(const QString& pairedFilter);

} // namespace padwell
