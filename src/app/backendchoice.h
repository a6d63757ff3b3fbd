#pragma once

#include "automation.h"

#include <QString>

#include <memory>
#include <optional>

namespace padwell {

class Settings;

// The spreadsheet back-ends the program can drive.
enum class Backend { Builtin, Calc };

// The back-end named by a setting value: "builtin" or "calc", any letter case.
std::optional<Backend> BackendNamed(const QString& name);

// The environment variable PADWELL_BACKEND (for tests) wins over the setting
// "Backend"; without either, or with a name neither knows, the built-in engine.
Backend ChosenBackend(const Settings& settings);

// A back-end this build lacks gives the null back-end, whose failing probe ends the
// program with its message.
std::unique_ptr<AutomationServer> CreateAutomationServer(Backend backend);

} // namespace padwell
