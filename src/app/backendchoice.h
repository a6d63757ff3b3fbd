#pragma once

#include "automation.h"

#include <memory>

namespace padwell {

// The spreadsheet back-ends this build can drive.
enum class Backend { Builtin, None };

// The back-end the program drives: the built-in workbook engine when it is part of
// the build, otherwise the null back-end, whose failing probe ends the program with
// its message.
Backend ChosenBackend();

std::unique_ptr<AutomationServer> CreateAutomationServer(Backend backend = ChosenBackend());

} // namespace padwell
