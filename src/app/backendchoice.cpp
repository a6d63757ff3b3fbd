#include "backendchoice.h"

#include "nullautomation.h"

#if defined(PADWELL_BACKEND_BUILTIN)
#include "builtinserver.h"
#endif

namespace padwell {

Backend ChosenBackend()
{
#if defined(PADWELL_BACKEND_BUILTIN)
    return Backend::Builtin;
#else
    return Backend::None;
#endif
}

std::unique_ptr<AutomationServer> CreateAutomationServer(Backend backend)
{
    switch (backend) {
    case Backend::Builtin:
#if defined(PADWELL_BACKEND_BUILTIN)
        return std::make_unique<builtin::BuiltinServer>();
#else
        break;
#endif
    case Backend::None:
        break;
    }
    return std::make_unique<NullAutomationServer>();
}

} // namespace padwell
