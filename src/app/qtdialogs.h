#pragma once

#include "dialogs.h"

#include <QPointer>
#include <QWidget>

namespace padwell {

// The program's modal boxes as Qt dialogs, all modal to the main window.
class QtDialogs : public Dialogs {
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

// Turns a filter written as "description|pattern|description|pattern|" into Qt's
// form, one "description (pattern)" per line. A description that already ends with
// its pattern in parentheses is kept as it is.
QString QtFileFilter(const QString& pairedFilter);

} // namespace padwell
