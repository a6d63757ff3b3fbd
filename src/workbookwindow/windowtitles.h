#pragma once

#include <QString>
#include <QStringList>

namespace padwell::builtin
{

// For each path, the part of its folder that tells it apart from the other paths
// with the same file name, as editors add it to their titles: the fewest last
// folder names that no other such path shares ("2024" for .../reports/2024/a.xlsx
// beside .../reports/2025/a.xlsx), or the whole folder when even that is shared.
// Empty where no other path has the file's name, or where the other is the same file.
QStringList DistinguishingFolders(const QStringList& paths);

} // namespace padwell::builtin
