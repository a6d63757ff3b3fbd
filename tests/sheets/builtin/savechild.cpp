// Saves a changed workbook and stops just before the new file replaces it, to be
// sent a signal there: savechild PATH named|unnamed. Says "replacing" when stopped.

#include "sheets/builtin/package/replacingfile.h"
#include "sheets/builtin/workbookdocument.h"

#include <QCoreApplication>

#include <cstdio>

#include <unistd.h>

using namespace padwell::builtin;

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3)
        return 2;
    WorkbookDocument document(arguments.at(1));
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
