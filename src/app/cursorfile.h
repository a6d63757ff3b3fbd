#pragma once

#include <QCursor>
#include <QString>

namespace padwell
{

// Loads a cursor (.cur) or icon (.ico) file as a mouse cursor. A .cur file's hot spot
// is kept; an icon's hot spot is its centre. Fails with "Invalid picture" when the
// file cannot be read as either.
QCursor LoadCursorFile(const QString& path);

} // namespace padwell
