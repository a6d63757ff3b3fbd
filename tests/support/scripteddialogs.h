#pragma once

#include "ground/dialogs.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>

#include <functional>

namespace padwell::test
{

// Dialogs with scripted answers. Every box shown is recorded in order; an answer not
// scripted is Ok/Yes for messages and Cancel (empty text) for everything else.
class ScriptedDialogs : public Dialogs
{
public:
    struct Shown {
        enum class Kind { Message, Input, OpenFiles, ChooseFolder, OpenFolder } kind;
        QString text;    // message text, prompt, title
        QString caption; // caption, default text of an input box, start folder
        MessageButtons buttons = MessageButtons::Ok;
        MessageIcon icon = MessageIcon::None;
    };

    MessageAnswer message(const QString& text, MessageButtons buttons, MessageIcon icon,
                          const QString& caption) override;
    QString input(const QString& prompt, const QString& defaultText,
                  const QString& caption) override;
    QStringList openFiles(const QString& title, const QString& filter) override;
    QString chooseFolder(const QString& prompt, const QString& startFolder) override;
    void openFolder(const QString& folder) override;

    QQueue<MessageAnswer> answers;
    QQueue<QString> inputs;
    QQueue<QStringList> files;
    QQueue<QString> folders;
    // Runs when a box is shown, before it answers (to check state while it is open).
    std::function<void(const Shown&)> onShow;

    QList<Shown> shown;
    QStringList lastInputDefaults; // default text of every input box, in order
    QString lastFilter;

    QStringList messages() const; // texts of every message box, in order
    QStringList prompts() const;  // prompts of every input box, in order
    int count(Shown::Kind kind) const;
    void clear() { shown.clear(); }

private:
    void record(Shown shownBox);
};

} // namespace padwell::test
