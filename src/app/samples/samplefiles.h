#pragma once

#include <QString>

namespace padwell
{

class Dialogs;
class FileList;
class Settings;

// The one key of the sample record.
inline const QString SampleKey = QStringLiteral("kelvaris");

// Records the paths of the workbooks in the program's "Samples" folder, scrambled, as
// the setting "Snapshot". No error trap of its own: failures reach the caller.
void RecordSampleFiles(Settings& settings, const QString& programFolder);

// Lists every recorded sample that still exists and is not listed yet, then offers to
// open the sample folder. No error trap of its own: failures reach the caller.
void LoadSampleFiles(FileList& list, Settings& settings, Dialogs& dialogs,
                     const QString& programFolder);

// Scrambling works on the bytes of the UTF-8 form (codes 1 to 255) and gives a text of
// characters U+0001 to U+00FF, one per byte, which the settings store keeps unchanged.
QString ScrambleText(const QString& text, const QString& key);
QString UnscrambleText(const QString& text, const QString& key);

bool ListContains(const FileList& list, const QString& text);

} // namespace padwell
