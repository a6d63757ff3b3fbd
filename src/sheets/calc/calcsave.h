#pragma once

// Saving a workbook the Calc back-end changed: what padwell-cli needs and the window
// never does (it leaves saving to the user in Calc). UNO stays inside the back-end.

#include "engine/automation.h"

#include <QString>

namespace padwell::calc
{

// The LibreOffice export filter for a file of this name, by its extension: the
// Excel 97-2003 writer for .xls and .xlt, the ODF one for .ods, the Office Open XML
// ones for .xlsx, .xlsm, .xltx and .xltm. Empty for a format LibreOffice cannot
// write (.xlsb among them).
QString CalcFilterFor(const QString& path);

// Writes `workbook`, opened by a CalcServer's instance, to `target` with the filter of
// the target's name, atomically: a temporary file in the target's folder, renamed
// over the target once complete. Replacing the workbook's own file is refused when
// that file changed on disk since it was opened. Throws padwell::Error naming the
// target and the cause.
void SaveCalcWorkbook(Workbook& workbook, const QString& target);

} // namespace padwell::calc
