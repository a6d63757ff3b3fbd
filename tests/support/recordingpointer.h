#pragma once

#include "ground/mousepointer.h"

#include <QList>

namespace padwell::test
{

// The main window's pointer, remembering every change made to it.
class RecordingPointer : public PointerHost
{
public:
    explicit RecordingPointer(MousePointer start = MousePointer::Default) : m_pointer(start) {}

    MousePointer mousePointer() const override { return m_pointer; }
    void setMousePointer(MousePointer pointer) override
    {
        m_pointer = pointer;
        changes.append(pointer);
    }

    QList<MousePointer> changes;

private:
    MousePointer m_pointer;
};

} // namespace padwell::test
