#include "instance.h"

#include "applicationtitle.h"

namespace padwell {

QString ExcelNotInstalledText()
{
    return QStringList{
        QStringLiteral("Error 842001. A normal instance of Excel could not be created."),
        QStringLiteral("1. Please make sure Excel is installed on this computer."),
        QStringLiteral("2. Please open Excel normally and make sure a blank spreadsheet opens "
                       "immediately without any interrupting window (such as an Excel file "
                       "recovery window)."),
        QStringLiteral("3. Please make sure that when you double-click on a XLS or XLSX file "
                       "that Excel opens normally without any interrupting messages."),
        QStringLiteral("4. All versions of Excel are supported by this software except for the "
                       "rare Excel Starter and Student editions."),
    }.join(QStringLiteral("\r\n\r\n"));
}

QString ExcelRunningText()
{
    // A lone carriage return between the first two sentences.
    return QStringLiteral("Excel may be open. It is recommended that you close Excel first.\r"
                          "Use Ctrl+Alt+Del > Task Manager > EXCEL.EXE if necessary.\r\n\r\n"
                          "Would you like to proceed anyway?");
}

bool ProbeExcelInstalled(AutomationServer& server, Dialogs& dialogs)
{
    bool created = false;
    try {
        created = server.createInstance() != nullptr;
    } catch (...) {
        created = false;
    }
    if (!created)
        dialogs.message(ExcelNotInstalledText(), MessageButtons::Ok, MessageIcon::None,
                        ApplicationTitle());
    return created;
}

bool ExcelIsRunning(AutomationServer& server)
{
    try {
        const std::shared_ptr<Application> running = server.attachRunning();
        return running && running->name() == server.applicationName();
    } catch (...) {
        return false;
    }
}

bool ConfirmExcelClosed(AutomationServer& server, Dialogs& dialogs)
{
    if (!ExcelIsRunning(server))
        return false;
    return dialogs.message(ExcelRunningText(), MessageButtons::YesNo, MessageIcon::None,
                           ApplicationTitle())
           != MessageAnswer::Yes;
}

std::shared_ptr<Application> OpenWorkbookInNewExcel(AutomationServer& server, const QString& path)
{
    std::shared_ptr<Application> instance = server.createInstance();
    if (!instance)
        throw Error(ErrorNumber::ApplicationDefined,
                    QStringLiteral("The spreadsheet application could not be started."));
    instance->openWorkbook(path);
    return instance;
}

} // namespace padwell
