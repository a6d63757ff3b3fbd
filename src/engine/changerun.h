#pragma once

// What "Start Changing" does: every listed workbook is opened in a new instance,
// changed in the chosen scope, and left open, changed and unsaved, for the user.

#include "engine/automation.h"
#include "engine/zerotransforms.h"
#include "ground/dialogs.h"
#include "ground/limits.h"
#include "ground/mousepointer.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace padwell
{

// Texts the run shows.
namespace RunText
{
inline const QString NoFilesAdded = QStringLiteral("No files added.");
inline const QString NoBlockSelected =
    QStringLiteral("You did not select a range. Please try again.");
inline const QString Done = QStringLiteral("Done.");
inline const QString TooManyZeros = QStringLiteral(
    "A cell holds at most 32,767 characters. Please enter a smaller number of zeros.");
QString CountPrompt(ZeroOperation operation);
} // namespace RunText

// The most zeros the add operations take: a cell holds at most this many characters.
inline constexpr int MaxZerosToAdd = MaxCellTextLength;

// Runs the change over `rows` (workbook paths, first to last) with the selected
// operation and scope. Every failing step shows the error report naming its step and
// the run goes on; only the pointer is written back to the window.
//
// Without an operation there is nothing to ask and nothing to do: the run ends after
// the running-instance warning, before the count prompt, with the default pointer
// and no "Done.". Without a scope every workbook is opened and shown unchanged.
void ChangeRun(const QStringList& rows, std::optional<ZeroOperation> operation,
               std::optional<ChangeScope> scope, Dialogs& dialogs, AutomationServer& server,
               PointerHost& pointer);

} // namespace padwell
