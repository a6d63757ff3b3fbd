#include "app/backendchoice.h"
#include "app/form1.h"
#include "app/programfolder.h"
#include "app/qtdialogs.h"
#include "ground/settings.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // Spreadsheet windows the user was handed stay open after the main window closes;
    // the program ends with the last of them.
    QApplication::setQuitOnLastWindowClosed(true);

    padwell::QtDialogs dialogs;
    padwell::Settings settings;
    const std::unique_ptr<padwell::AutomationServer> server =
        padwell::CreateAutomationServer(padwell::ChosenBackend(settings), settings);

    padwell::Form1 window({dialogs, settings, *server, padwell::ProgramFolder()});
    dialogs.setParentWindow(&window);
    if (!window.Form_Load())
        return 0;
    window.show();
    return app.exec();
}
