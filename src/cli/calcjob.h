#pragma once

#include "cli/commandline.h"
#include "cli/workbookjobs.h"
#include "engine/zerotransforms.h"

#include <functional>

namespace padwell::cli
{

// Opens the job's workbook in a headless LibreOffice of its own (a private profile,
// ended with the job), lets `change` work on it and saves it to the job's target in
// the format of the target's name. Fails with a message that says what to install
// when LibreOffice cannot be started. `soffice` names LibreOffice's start script, or
// is empty to look for it.
qint64 ChangeWorkbookInCalc(const WorkbookJob& job, const QString& soffice,
                            const std::function<qint64(Workbook&)>& change);

} // namespace padwell::cli
