#pragma once

#include "engine/automation.h"
#include "sheets/builtin/instanceview.h"

namespace padwell::builtin
{

// The built-in workbook engine as an automation server: every instance is created
// in-process, so there is never one running to attach to.
class BuiltinServer : public AutomationServer
{
public:
    // `viewFactory` makes the window of an instance when it is shown; without one,
    // instances stay headless (the command line, tests).
    explicit BuiltinServer(InstanceViewFactory viewFactory = {});

    std::shared_ptr<Application> createInstance() override;
    // Always fails.
    std::shared_ptr<Application> attachRunning() override;
    QString applicationName() const override;
    // Opens and saves .xlsx, .xlsm, .xltx and .xltm; any other name is Unknown, and
    // opening such a file explains the refusal.
    FormatSupport formatSupport(const QString& path) const override;

private:
    InstanceViewFactory m_viewFactory;
};

} // namespace padwell::builtin
