#include "samplefiles.h"

#include "filelist.h"

namespace padwell {

void RecordSampleFiles(Settings&, const QString&) {}
void LoadSampleFiles(FileList&, Settings&, Dialogs&, const QString&) {}
QString ScrambleText(const QString& text, const QString&)
{
    return text;
}
QString UnscrambleText(const QString& text, const QString&)
{
    return text;
}
bool ListContains(const FileList& list, const QString& text)
{
    return list.contains(text);
}

} // namespace padwell
