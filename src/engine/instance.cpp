#include "engine/instance.h"

#include "ground/applicationtitle.h"

#include <QFileInfo>

namespace padwell
{

QString NotInstalledText(ApplicationFamily family, const QString& cause)
{
    if (family == ApplicationFamily::Excel)
        return ExcelNotInstalledText();
    QString first =
        QStringLiteral("Error 842001. A normal instance of LibreOffice could not be created.");
    if (!cause.isEmpty())
        first += u' ' + cause;
    return QStringList{
        first,
        QStringLiteral(
            "1. Please make sure LibreOffice Calc is installed on this computer (on Debian and "
            "Ubuntu the package libreoffice-calc)."),
        QStringLiteral(
            "2. Please open LibreOffice Calc normally and make sure a blank spreadsheet opens "
            "immediately without any interrupting window (such as a document recovery window)."),
        QStringLiteral(
            "3. Please make sure that when you double-click on an ODS or XLS file that LibreOffice "
            "Calc opens normally without any interrupting messages."),
        QStringLiteral(
            "4. LibreOffice is looked for on the PATH and in its usual install folders; the "
            "setting Soffice may name its soffice program."),
    }
        .join(QStringLiteral("\r\n\r\n"));
}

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
    }
        .join(QStringLiteral("\r\n\r\n"));
}

QString RunningText(ApplicationFamily family)
{
    if (family == ApplicationFamily::Excel)
        return ExcelRunningText();
    return QStringLiteral(
        "LibreOffice may be open. It is recommended that you close LibreOffice first.\r"
        "Use System Monitor > Processes > soffice.bin if necessary.\r\n\r\n"
        "Would you like to proceed anyway?");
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
    QString cause;
    try {
        created = server.createInstance() != nullptr;
    } catch (const Error& failure) {
        cause = failure.description();
    } catch (...) {
    }
    if (!created)
        dialogs.message(NotInstalledText(server.family(), cause), MessageButtons::Ok,
                        MessageIcon::None, ApplicationTitle());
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

bool ConfirmExcelClosed(AutomationServer& server, Dialogs& dialogs, const QStringList& paths)
{
    // The applications the run will use, each once, in the order of the list.
    QList<AutomationServer*> used;
    for (const QString& path : paths)
        if (AutomationServer* opener = &server.serverFor(path); !used.contains(opener))
            used.append(opener);
    if (paths.isEmpty())
        used.append(&server);
    for (AutomationServer* application : std::as_const(used)) {
        if (!ExcelIsRunning(*application))
            continue;
        if (dialogs.message(RunningText(application->family()), MessageButtons::YesNo,
                            MessageIcon::None, ApplicationTitle()) != MessageAnswer::Yes)
            return true;
    }
    return false;
}

std::shared_ptr<Application> OpenWorkbookInNewExcel(AutomationServer& server, const QString& path)
{
    AutomationServer& opener = server.serverFor(path);
    std::shared_ptr<Application> instance;
    try {
        instance = opener.createInstance();
    } catch (const Error& failure) {
        // Where the file's format chose the application, the report says which file
        // needed it.
        if (&opener == &server)
            throw;
        const QString fileName = QFileInfo(path).fileName();
        Error named(
            failure.number(),
            QStringLiteral("%1 could not be opened. %2").arg(fileName, failure.description()),
            failure.detail());
        throw named.inWorkbook(fileName, true);
    }
    if (!instance)
        throw Error(ErrorNumber::ApplicationDefined,
                    QStringLiteral("The spreadsheet application could not be started."));
    instance->openWorkbook(path);
    return instance;
}

} // namespace padwell
