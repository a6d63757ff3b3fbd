#pragma once

#include "engine/automation.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace padwell::builtin
{

class BuiltinApplication;

// What a built-in instance shows of itself. The workbook window implements it; the
// engine stays free of widgets and only calls these two members.
class InstanceView
{
public:
    virtual ~InstanceView() = default;

    // The instance became visible: show its workbooks (application.workbook(n)).
    // The view then belongs to the user and stays open.
    virtual void show(BuiltinApplication& application) = 0;

    // Lets the user pick a block of cells of one worksheet of the instance; blocks
    // until answered. Nothing on Cancel.
    virtual std::optional<Range> promptRange(const QString& prompt) = 0;
};

// Makes the view of one instance, when it is first shown.
using InstanceViewFactory = std::function<std::unique_ptr<InstanceView>(BuiltinApplication&)>;

} // namespace padwell::builtin
