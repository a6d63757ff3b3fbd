#include "calcserver.h"

#include "calcapplication.h"
#include "officeprocess.h"
#include "runningoffices.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace padwell::calc {

namespace {

QString defaultProfileRoot()
{
    QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty())
        cache = QDir::tempPath();
    return QDir(cache).filePath(QStringLiteral("padwell/calc-profiles"));
}

} // namespace

CalcServer::CalcServer(CalcServerOptions options)
    : m_options(std::move(options)), m_registry(std::make_shared<OfficeRegistry>())
{
    if (m_options.profileRoot.isEmpty())
        m_options.profileRoot = defaultProfileRoot();
}

CalcServer::~CalcServer() = default;

std::shared_ptr<Application> CalcServer::createInstance()
{
    const OfficeOptions office{m_options.soffice, m_options.profileRoot, m_options.startTimeoutMs,
                               m_options.headless};
    return std::make_shared<CalcApplication>(OfficeProcess::start(office, m_registry), applicationName());
}

std::shared_ptr<Application> CalcServer::attachRunning()
{
    for (const OfficeProcessInfo& office : RunningOffices())
        if (!IsPadwellOffice(office))
            return std::make_shared<RunningCalcApplication>(
                CalcProductName(QFileInfo(office.executable).absolutePath()));
    throw Error(429, QStringLiteral("No LibreOffice is running."));
}

QString CalcServer::applicationName() const
{
    return CalcProductName(QFileInfo(m_options.soffice).absolutePath());
}

void CalcServer::closeAllInstances()
{
    m_registry->endAll();
}

std::unique_ptr<AutomationServer> CreateCalcServer()
{
    return std::make_unique<CalcServer>();
}

} // namespace padwell::calc
