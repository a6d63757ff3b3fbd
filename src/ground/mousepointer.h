#pragma once

namespace padwell
{

// The main window's one pointer setting. While it is `Busy` a long operation owns
// the window: the hover actions and the list's removal actions leave things alone.
enum class MousePointer : int { Default = 0, Busy = 11, Custom = 99 };

class PointerHost
{
public:
    virtual ~PointerHost() = default;
    virtual MousePointer mousePointer() const = 0;
    virtual void setMousePointer(MousePointer pointer) = 0;
    bool isBusy() const { return mousePointer() == MousePointer::Busy; }
};

} // namespace padwell
