#pragma once

// Several back-ends behind one server: each workbook is opened by the back-end its
// format needs (BackendForFile), so one run can change a mixed list.

#include "engine/automation.h"
#include "engine/backendkind.h"

#include <memory>

namespace padwell
{

class BackendRouter : public AutomationServer
{
public:
    BackendRouter(BackendChoice choice, std::unique_ptr<AutomationServer> builtin,
                  std::unique_ptr<AutomationServer> calc);

    // Creating, attaching and naming go to the start-up back-end: LibreOffice Calc
    // when it is chosen for every file, else the built-in engine, so that a missing
    // LibreOffice does not stop a program that may never need it.
    std::shared_ptr<Application> createInstance() override;
    std::shared_ptr<Application> attachRunning() override;
    QString applicationName() const override;
    ApplicationFamily family() const override;

    AutomationServer& serverFor(const QString& path) override;
    // The answer of the back-end that opens `path`.
    FormatSupport formatSupport(const QString& path) const override;

private:
    AutomationServer& server(BackendKind kind) const;
    AutomationServer& startup() const;

    BackendChoice m_choice;
    std::unique_ptr<AutomationServer> m_builtin;
    std::unique_ptr<AutomationServer> m_calc;
};

} // namespace padwell
