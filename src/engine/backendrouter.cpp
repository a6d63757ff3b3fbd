#include "engine/backendrouter.h"

namespace padwell
{

BackendRouter::BackendRouter(BackendChoice choice, std::unique_ptr<AutomationServer> builtin,
                             std::unique_ptr<AutomationServer> calc)
    : m_choice(choice), m_builtin(std::move(builtin)), m_calc(std::move(calc))
{
}

std::shared_ptr<Application> BackendRouter::createInstance()
{
    return startup().createInstance();
}

std::shared_ptr<Application> BackendRouter::attachRunning()
{
    return startup().attachRunning();
}

QString BackendRouter::applicationName() const
{
    return startup().applicationName();
}

ApplicationFamily BackendRouter::family() const
{
    return startup().family();
}

AutomationServer& BackendRouter::serverFor(const QString& path)
{
    return server(BackendForFile(path, m_choice)).serverFor(path);
}

FormatSupport BackendRouter::formatSupport(const QString& path) const
{
    return server(BackendForFile(path, m_choice)).formatSupport(path);
}

AutomationServer& BackendRouter::server(BackendKind kind) const
{
    return kind == BackendKind::Calc ? *m_calc : *m_builtin;
}

AutomationServer& BackendRouter::startup() const
{
    return server(m_choice == BackendChoice::Calc ? BackendKind::Calc : BackendKind::Builtin);
}

} // namespace padwell
