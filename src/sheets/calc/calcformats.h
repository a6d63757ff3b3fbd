#pragma once

// The workbook formats LibreOffice Calc opens and saves, told by a file's extension:
// what the Calc back-end answers before any office is started. Free of UNO, so that a
// build without LibreOffice's SDK knows them too.

#include "engine/automation.h"

#include <QString>

namespace padwell::calc
{

// The LibreOffice export filter for a file of this name, by its extension: the
// Excel 97-2003 writer for .xls and .xlt, the ODF one for .ods, the Office Open XML
// ones for .xlsx, .xlsm, .xltx and .xltm. Empty for a format LibreOffice cannot
// write (.xlsb among them).
QString CalcFilterFor(const QString& path);

// OpensAndSaves for the formats CalcFilterFor writes; OpensOnly for .xlsb, which
// LibreOffice reads but has no writer for; Unknown for any other name.
FormatSupport CalcFormatSupport(const QString& path);

} // namespace padwell::calc
