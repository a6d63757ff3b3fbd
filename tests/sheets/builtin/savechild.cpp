// Saves a changed workbook and stops just before the new file replaces it. Says
// "replacing" when stopped there.
//   savechild PATH named|unnamed: waits to be sent a signal.
//   savechild PATH meet TEXT: writes TEXT into A1, then goes on with the save once a
//   line arrives on its input; exits 0 when saved, 3 (the reason on stderr) when not.
//   savechild PATH hold TEXT: the same, but stops after its last look at the file,
//   saying "checked", right before the rename.

#include "ground/error.h"
#include "sheets/builtin/package/replacingfile.h"
#include "sheets/builtin/workbookdocument.h"

#include <QCoreApplication>

#include <cstdio>
#include <iostream>
#include <string>

#include <unistd.h>

using namespace padwell::builtin;

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 3)
        return 2;
    WorkbookDocument document(arguments.at(1));
    const QString mode = arguments.at(2);
    if (mode == QLatin1String("meet") || mode == QLatin1String("hold")) {
        document.setValue(0, 1, 1, arguments.value(3));
        const auto waitForLine = [](const char* said) {
            return [said](const QString&) {
                std::fputs(said, stdout);
                std::fflush(stdout);
                std::string line;
                std::getline(std::cin, line);
            };
        };
        ReplacingFile::TestHooks hooks;
        if (mode == QLatin1String("meet"))
            hooks.beforeReplace = waitForLine("replacing\n");
        else
            hooks.afterCheck = waitForLine("checked\n");
        ReplacingFile::setTestHooks(hooks);
        try {
            document.save();
            return 0;
        } catch (const padwell::Error& failure) {
            std::fprintf(stderr, "%s\n", qPrintable(failure.description()));
            return 3;
        }
    }
    for (int row = 1; row <= 100; ++row)
        document.setValue(0, row, 1, QStringLiteral("x"));
    ReplacingFile::TestHooks hooks;
    hooks.namedOnly = arguments.at(2) == QLatin1String("named");
    hooks.beforeReplace = [](const QString&) {
        std::fputs("replacing\n", stdout);
        std::fflush(stdout);
        for (;;)
            ::pause();
    };
    ReplacingFile::setTestHooks(hooks);
    document.save();
    return 1;
}
