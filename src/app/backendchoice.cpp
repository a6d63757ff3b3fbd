#include "backendchoice.h"

#include "nullautomation.h"
#include "settings.h"

#if defined(PADWELL_HAVE_BUILTIN)
#include "builtinserver.h"
#include "workbookwindowfactory.h"
#endif
#if defined(PADWELL_HAVE_CALC)
#include "calcserver.h"
#endif

namespace padwell {

std::optional<Backend> BackendNamed(const QString& name)
{
    const QString key = name.trimmed().toLower();
    if (key == QLatin1String("builtin"))
        return Backend::Builtin;
    if (key == QLatin1String("calc"))
        return Backend::Calc;
    return std::nullopt;
}

Backend ChosenBackend(const Settings& settings)
{
    if (const auto fromEnvironment = BackendNamed(qEnvironmentVariable("PADWELL_BACKEND")))
        return *fromEnvironment;
    return BackendNamed(settings.read(SettingKey::Backend, {})).value_or(Backend::Builtin);
}

std::unique_ptr<AutomationServer> CreateAutomationServer(Backend backend)
{
    switch (backend) {
    case Backend::Builtin:
#if defined(PADWELL_HAVE_BUILTIN)
        return std::make_unique<builtin::BuiltinServer>(builtin::MakeWorkbookWindowFactory());
#else
        break;
#endif
    case Backend::Calc:
#if defined(PADWELL_HAVE_CALC)
        return calc::CreateCalcServer();
#else
        break;
#endif
    }
    return std::make_unique<NullAutomationServer>();
}

} // namespace padwell
