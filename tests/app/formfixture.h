#pragma once

#include "app/form1.h"
#include "ground/settings.h"
#include "support/memorybackend.h"
#include "support/scripteddialogs.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace padwell::test
{

// A main window over a settings file, a program folder and a back-end of its own.
// The program folder starts empty: no skin, no cursor, no samples.
struct FormFixture {
    QTemporaryDir dir;
    QString programFolder = dir.filePath(QStringLiteral("program"));
    Settings settings{dir.filePath(QStringLiteral("settings.ini"))};
    ScriptedDialogs dialogs;
    MemoryServer server;
    std::unique_ptr<Form1> form;

    FormFixture() { QDir().mkpath(programFolder); }

    Form1& make()
    {
        form = std::make_unique<Form1>(Form1Services{dialogs, settings, server, programFolder});
        return *form;
    }

    // The window as the program shows it: loaded, then shown.
    Form1& shown()
    {
        make();
        if (!form->Form_Load())
            qFatal("the start-up probe refused the memory back-end");
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get()))
            qFatal("the main window was not exposed");
        return *form;
    }

    template <typename T = QWidget> T* control(const QString& name) const
    {
        T* found = form->findChild<T*>(name);
        if (!found)
            qFatal("no control %s", qPrintable(name));
        return found;
    }

    // Whether the settings file holds the key at all, as a fresh reader sees it.
    bool stored(SettingKey key) const { return storedValue(key) != QStringLiteral("<missing>"); }
    QString storedValue(SettingKey key) const
    {
        return Settings(settings.fileName()).read(key, QStringLiteral("<missing>"));
    }
};

} // namespace padwell::test
