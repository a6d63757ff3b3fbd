#pragma once

#include "engine/automation.h"

#include <QList>

class QItemSelection;

namespace padwell::builtin
{

// The selected cells of a grid (rows and columns from 0) as rectangles from 1, in
// the order they were selected. The pieces a selection model keeps of one rectangle
// are joined again.
QList<CellArea> AreasFromSelection(const QItemSelection& selection);

} // namespace padwell::builtin
