#include "support/scripteddialogs.h"

namespace padwell::test
{

void ScriptedDialogs::record(Shown shownBox)
{
    shown.append(shownBox);
    if (onShow)
        onShow(shown.last());
}

MessageAnswer ScriptedDialogs::message(const QString& text, MessageButtons buttons,
                                       MessageIcon icon, const QString& caption)
{
    record({Shown::Kind::Message, text, caption, buttons, icon});
    if (!answers.isEmpty())
        return answers.dequeue();
    return buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
}

QString ScriptedDialogs::input(const QString& prompt, const QString& defaultText,
                               const QString& caption)
{
    record({Shown::Kind::Input, prompt, caption});
    lastInputDefaults.append(defaultText);
    return inputs.isEmpty() ? QString() : inputs.dequeue();
}

QStringList ScriptedDialogs::openFiles(const QString& title, const QString& filter)
{
    lastFilter = filter;
    record({Shown::Kind::OpenFiles, title, {}});
    return files.isEmpty() ? QStringList() : files.dequeue();
}

QString ScriptedDialogs::chooseFolder(const QString& prompt, const QString& startFolder)
{
    record({Shown::Kind::ChooseFolder, prompt, startFolder});
    return folders.isEmpty() ? QString() : folders.dequeue();
}

void ScriptedDialogs::openFolder(const QString& folder)
{
    record({Shown::Kind::OpenFolder, folder, {}});
}

QStringList ScriptedDialogs::messages() const
{
    QStringList texts;
    for (const Shown& s : shown)
        if (s.kind == Shown::Kind::Message)
            texts.append(s.text);
    return texts;
}

QStringList ScriptedDialogs::prompts() const
{
    QStringList texts;
    for (const Shown& s : shown)
        if (s.kind == Shown::Kind::Input)
            texts.append(s.text);
    return texts;
}

int ScriptedDialogs::count(Shown::Kind kind) const
{
    int n = 0;
    for (const Shown& s : shown)
        n += s.kind == kind;
    return n;
}

} // namespace padwell::test
