#include "sheets/builtin/builtinserver.h"

#include "sheets/builtin/builtinapplication.h"
#include "sheets/builtin/package/engineerrors.h"

namespace padwell::builtin
{

BuiltinServer::BuiltinServer(InstanceViewFactory viewFactory)
    : m_viewFactory(std::move(viewFactory))
{
}

std::shared_ptr<Application> BuiltinServer::createInstance()
{
    return std::make_shared<BuiltinApplication>(m_viewFactory);
}

std::shared_ptr<Application> BuiltinServer::attachRunning()
{
    throw EngineErrors::noRunningInstance();
}

QString BuiltinServer::applicationName() const
{
    return BuiltinApplication::applicationName();
}

} // namespace padwell::builtin
