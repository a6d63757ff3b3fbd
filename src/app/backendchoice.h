#pragma once

#include "engine/automation.h"
#include "engine/backendkind.h"

#include <memory>

namespace padwell
{

class Settings;

// The environment variable PADWELL_BACKEND (for tests) wins over the setting "Backend";
// without either, or with a name neither knows, each workbook goes to the back-end its
// format needs (auto).
BackendChoice ChosenBackend(const Settings& settings);

// Every back-end of this build behind one server that routes each workbook by
// `choice`; a back-end this build lacks is the null back-end, whose failures say so.
// LibreOffice's start script is the one the setting "Soffice" names, or looked for.
std::unique_ptr<AutomationServer> CreateAutomationServer(BackendChoice choice,
                                                         const Settings& settings);

} // namespace padwell
