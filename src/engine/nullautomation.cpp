#include "engine/nullautomation.h"

namespace padwell
{

namespace
{
// The number automation gives a class it cannot create an object of.
constexpr int CannotCreateObject = 429;
} // namespace

std::shared_ptr<Application> NullAutomationServer::createInstance()
{
    throw Error(CannotCreateObject,
                QStringLiteral("No spreadsheet application is available to open workbooks."),
                QStringLiteral("Padwell was built without a spreadsheet back-end."));
}

std::shared_ptr<Application> NullAutomationServer::attachRunning()
{
    throw Error(CannotCreateObject, QStringLiteral("No spreadsheet application is running."),
                QStringLiteral("Padwell was built without a spreadsheet back-end."));
}

QString NullAutomationServer::applicationName() const
{
    return QStringLiteral("No spreadsheet application");
}

} // namespace padwell
