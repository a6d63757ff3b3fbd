#pragma once

#include "engine/automation.h"

#include <optional>

namespace padwell
{

// Asks the instance's own input box for a block of cells. Cancel, a failing prompt
// and an answer without cells all mean no block; nothing is passed to the caller.
std::optional<Range> SelectCellBlock(Application& instance);

} // namespace padwell
