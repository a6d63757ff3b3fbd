#pragma once

#include "sheets/builtin/instanceview.h"

#include <memory>

namespace padwell::builtin
{

class WindowDialogs;

// The view factory for BuiltinServer that gives every shown instance a workbook
// window per workbook. Without `dialogs` the windows ask with Qt's own dialogs.
//
//     BuiltinServer server(MakeWorkbookWindowFactory());
InstanceViewFactory MakeWorkbookWindowFactory(std::shared_ptr<WindowDialogs> dialogs = {});

} // namespace padwell::builtin
