#pragma once

#include <QtGlobal>

namespace padwell
{

// The largest worksheet a workbook holds: rows 1 to 1048576, columns A to XFD.
inline constexpr int MaxRows = 1048576;
inline constexpr int MaxColumns = 16384;

// The most characters one cell holds; also the most zeros a run may add.
inline constexpr int MaxCellTextLength = 32767;

} // namespace padwell
