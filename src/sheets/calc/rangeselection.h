#pragma once

// Calc's own range selection on a shown document: the user picks cells in the grid and
// confirms or cancels in Calc's small selection box. Internal to the Calc back-end.

#include <QString>

#include <com/sun/star/frame/XController.hpp>

#include <optional>

namespace padwell::calc
{

// Starts the selection with `title` and waits in a local event loop until Calc reports
// the answer: the address text of the selection, or nothing on Cancel, when the
// document closes, or when the selection cannot start. Timers and queued events of the
// caller's thread run meanwhile.
std::optional<QString> RunRangeSelection(
    const com::sun::star::uno::Reference<com::sun::star::frame::XController>& controller,
    const QString& title);

} // namespace padwell::calc
