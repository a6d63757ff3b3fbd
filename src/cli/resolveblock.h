#pragma once

#include "engine/automation.h"
#include "engine/blockaddress.h"

namespace padwell::cli
{

// The block on its worksheet of `workbook`. Fails when the workbook has no worksheet
// of that name (names compare without regard to case, as the application does), or
// when the active sheet is no worksheet.
Range ResolveBlock(Workbook& workbook, const BlockAddress& address);

} // namespace padwell::cli
