#include "workbookwindow/workbookwindowfactory.h"

#include "sheets/builtin/builtinapplication.h"
#include "sheets/builtin/builtinworkbook.h"
#include "workbookwindow/qtwindowdialogs.h"
#include "workbookwindow/workbookwindow.h"

#include <QHash>
#include <QPointer>

namespace padwell::builtin
{

namespace
{

// The instance's side of its windows. The instance owns this object and drops it
// with its last reference; the windows do not depend on it and stay open.
class WorkbookWindowView : public InstanceView
{
public:
    WorkbookWindowView(BuiltinApplication& application, std::shared_ptr<WindowDialogs> dialogs)
        : m_application(application), m_dialogs(std::move(dialogs))
    {
    }

    void show(BuiltinApplication& application) override
    {
        for (int n = 1; n <= application.workbookCount(); ++n)
            windowFor(*application.builtinWorkbook(n));
    }

    std::optional<Range> promptRange(const QString& prompt) override
    {
        const int last = m_application.workbookCount();
        if (last == 0)
            return std::nullopt;
        WorkbookWindow* window = windowFor(*m_application.builtinWorkbook(last));
        return window ? window->promptBlock(prompt) : std::nullopt;
    }

private:
    // Shows the workbook's window, made on first use. A window the user has closed
    // stays closed: the user is done with that workbook.
    WorkbookWindow* windowFor(const BuiltinWorkbook& workbook)
    {
        const auto known = m_windows.constFind(&workbook);
        if (known != m_windows.constEnd()) {
            WorkbookWindow* window = known->data();
            if (window) {
                window->refresh();
                window->show();
                window->raise();
            }
            return window;
        }
        for (int n = 1; n <= m_application.workbookCount(); ++n) {
            std::shared_ptr<BuiltinWorkbook> shared = m_application.builtinWorkbook(n);
            if (shared.get() != &workbook)
                continue;
            auto* window = new WorkbookWindow(std::move(shared), m_dialogs);
            m_windows.insert(&workbook, window);
            window->show();
            return window;
        }
        return nullptr;
    }

    BuiltinApplication& m_application;
    std::shared_ptr<WindowDialogs> m_dialogs;
    QHash<const BuiltinWorkbook*, QPointer<WorkbookWindow>> m_windows;
};

} // namespace

InstanceViewFactory MakeWorkbookWindowFactory(std::shared_ptr<WindowDialogs> dialogs)
{
    if (!dialogs)
        dialogs = std::make_shared<QtWindowDialogs>();
    return [dialogs](BuiltinApplication& application) -> std::unique_ptr<InstanceView> {
        return std::make_unique<WorkbookWindowView>(application, dialogs);
    };
}

} // namespace padwell::builtin
