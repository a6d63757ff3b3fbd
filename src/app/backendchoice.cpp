/*
 * Decides which back-end serves workbooks and builds the one server that routes between them. The
 * choice is read first from the environment, then from the settings; the server is built from
 * whichever back-ends the build flags compiled in.
 */
#include "app/backendchoice.h"

#include "engine/backendrouter.h"
#include "engine/nullautomation.h"
#include "ground/settings.h"

#if defined(PADWELL_HAVE_BUILTIN)
#include "sheets/builtin/builtinserver.h"
#include "workbookwindow/workbookwindowfactory.h"
#endif
#if defined(PADWELL_HAVE_CALC)
#include "sheets/calc/calcserver.h"
#endif

namespace padwell
{

BackendChoice ChosenBackend(const Settings& settings)
{
    // A missing or unrecognised environment value gives no choice, so control falls through to the
    // setting.
    if (const auto fromEnvironment = BackendChoiceNamed(qEnvironmentVariable("PADWELL_BACKEND")))
        return *fromEnvironment;
    return BackendChoiceNamed(settings.read(SettingKey::Backend, {})).value_or(BackendChoice::Auto);
}

std::unique_ptr<AutomationServer> CreateAutomationServer(BackendChoice choice,
                                                         const Settings& settings)
{
#if defined(PADWELL_HAVE_BUILTIN)
    std::unique_ptr<AutomationServer> builtin =
        std::make_unique<builtin::BuiltinServer>(builtin::MakeWorkbookWindowFactory());
#else
    std::unique_ptr<AutomationServer> builtin = std::make_unique<NullAutomationServer>();
#endif
#if defined(PADWELL_HAVE_CALC)
    std::unique_ptr<AutomationServer> calc =
        calc::CreateCalcServer(settings.read(SettingKey::Soffice, {}));
#else
    // Only the Calc branch reads settings, so this silences the unused-parameter warning when that
    // branch is compiled out.
    Q_UNUSED(settings);
    std::unique_ptr<AutomationServer> calc = std::make_unique<NullAutomationServer>();
#endif
    return std::make_unique<BackendRouter>(choice, std::move(builtin), std::move(calc));
}

} // namespace padwell
