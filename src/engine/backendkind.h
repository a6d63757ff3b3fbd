#pragma once

// Which back-end a workbook goes to. The main program and padwell-cli both decide it
// here, from the file's name alone, so a list is split alike wherever it is run.

#include <QString>

#include <optional>

namespace padwell
{

// The back-ends that open workbooks.
enum class BackendKind { Builtin, Calc };

// What the user chose: one back-end for every file, or each file by its format.
enum class BackendChoice { Auto, Builtin, Calc };

// The choice named "auto", "builtin" or "calc", in any letter case and with blanks
// around it; nothing for any other text.
std::optional<BackendChoice> BackendChoiceNamed(const QString& name);

// The back-end that opens `path` under `choice`. With Auto, the older formats the
// built-in engine cannot read (.xls, .xlt, .xlsb, .ods) go to LibreOffice Calc; every
// other file, unknown extensions included, goes to the built-in engine, which reads
// .xlsx, .xlsm, .xltx and .xltm and explains its refusal of anything else.
BackendKind BackendForFile(const QString& path, BackendChoice choice);

} // namespace padwell
