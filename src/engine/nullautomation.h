#pragma once

#include "engine/automation.h"

namespace padwell
{

// The back-end where no spreadsheet application exists: every call fails with a
// clear description, so the start-up probe refuses to run and no run changes anything.
// It knows no format (formatSupport answers Unknown), and has no workbook to save.
class NullAutomationServer : public AutomationServer
{
public:
    std::shared_ptr<Application> createInstance() override;
    std::shared_ptr<Application> attachRunning() override;
    QString applicationName() const override;
};

} // namespace padwell
