#pragma once

// How the program meets the spreadsheet application: the start-up probe, the check
// for an instance the user already runs, and a fresh instance per workbook.

#include "engine/automation.h"
#include "ground/dialogs.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace padwell
{

// The text of the box shown when no instance can be created. Under LibreOffice its
// first paragraph ends with `cause`, the failure's own sentence (not found, not
// executable, no answer in time).
QString NotInstalledText(ApplicationFamily family, const QString& cause);
QString ExcelNotInstalledText();
// The text of the warning shown when an instance already runs.
QString RunningText(ApplicationFamily family);
QString ExcelRunningText();

// Creates an instance and drops it at once. When that fails, shows the "Error 842001"
// box in the words of the server's application and returns false: the caller must
// then end the program at once, with none of the remaining start-up and none of the
// normal shutdown.
bool ProbeExcelInstalled(AutomationServer& server, Dialogs& dialogs);

// Whether an instance of this back-end's application already runs. Every failure
// answers false; the attached instance is only read.
bool ExcelIsRunning(AutomationServer& server);

// Warns when an instance already runs of an application that opens one of `paths`
// (of the server itself when `paths` is empty), once per such application. True means
// the run must stop: the user did not answer Yes.
bool ConfirmExcelClosed(AutomationServer& server, Dialogs& dialogs, const QStringList& paths = {});

// A new, hidden instance of the application that opens `path`, with `path` open as its
// last workbook. A running instance is never reused. Failures propagate.
std::shared_ptr<Application> OpenWorkbookInNewExcel(AutomationServer& server, const QString& path);

} // namespace padwell
