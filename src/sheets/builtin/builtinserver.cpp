#include "sheets/builtin/builtinserver.h"

#include "sheets/builtin/builtinapplication.h"
#include "sheets/builtin/package/engineerrors.h"

#include <QFileInfo>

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

FormatSupport BuiltinServer::formatSupport(const QString& path) const
{
    static const QStringList formats = {QStringLiteral("xlsx"), QStringLiteral("xlsm"),
                                        QStringLiteral("xltx"), QStringLiteral("xltm")};
    return formats.contains(QFileInfo(path).suffix().toLower()) ? FormatSupport::OpensAndSaves
                                                                : FormatSupport::Unknown;
}

} // namespace padwell::builtin
