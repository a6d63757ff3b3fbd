#pragma once

#include "engine/automation.h"
#include "sheets/builtin/instanceview.h"

#include <memory>

namespace padwell::builtin
{

class BuiltinWorkbook;

// One instance of the built-in engine: its workbooks, and a view once it is shown.
class BuiltinApplication : public Application
{
public:
    static QString applicationName();

    explicit BuiltinApplication(InstanceViewFactory viewFactory = {});
    ~BuiltinApplication() override;

    QString name() const override;
    void openWorkbook(const QString& path) override;
    int workbookCount() const override;
    std::shared_ptr<Workbook> workbook(int n) override;
    // Without a view factory, only remembers the state.
    void setVisible(bool visible) override;
    bool isVisible() const override;
    // Asks the view; without one there is no block.
    std::optional<Range> inputRange(const QString& prompt) override;

    // Workbook n (from 1) as the engine's own class.
    std::shared_ptr<BuiltinWorkbook> builtinWorkbook(int n) const;

private:
    InstanceViewFactory m_viewFactory;
    std::unique_ptr<InstanceView> m_view;
    QList<std::shared_ptr<BuiltinWorkbook>> m_workbooks;
    bool m_visible = false;
};

} // namespace padwell::builtin
