#include "app/samples/samplefiles.h"

#include "filelist/filelist.h"
#include "filelist/folderscan.h"
#include "ground/dialogs.h"
#include "ground/settings.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace padwell
{

namespace
{

const QString SampleFolderName = QStringLiteral("/Samples");
const QChar PathSeparator = u'|';
const QString OpenFolderQuestion = QStringLiteral(
    "Would you like this software to open the folder where these sample files are stored "
    "(so that you can view them before working with them)?");

// One pass through the event loop costs about a microsecond, hundreds of times the
// scrambling of one byte; once per this many bytes keeps the window just as responsive.
constexpr qsizetype BytesPerYield = 64;

// True when the modification time of the file or folder can be read.
bool PathExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).lastModified().isValid();
}

// Codes 1..255 walk round without 0: one step past 255 is 1.
int scrambled(int code, int keyCode)
{
    const int v = code + keyCode;
    return v > 255 ? v - 255 : v;
}

int unscrambled(int code, int keyCode)
{
    const int v = code - keyCode;
    return v < 1 ? v + 255 : v;
}

template <typename Step> QByteArray walk(const QByteArray& bytes, const QString& key, Step step)
{
    const QByteArray keyBytes = key.toLatin1();
    QByteArray result;
    result.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (i % BytesPerYield == 0)
            QCoreApplication::processEvents();
        const int code = static_cast<unsigned char>(bytes.at(i));
        const int keyCode =
            keyBytes.isEmpty() ? 0 : static_cast<unsigned char>(keyBytes.at(i % keyBytes.size()));
        result.append(static_cast<char>(step(code, keyCode)));
    }
    return result;
}

} // namespace

QString ScrambleText(const QString& text, const QString& key)
{
    return QString::fromLatin1(walk(text.toUtf8(), key, scrambled));
}

QString UnscrambleText(const QString& text, const QString& key)
{
    // A record holds only codes 1..255; anything else was not written by ScrambleText
    // and becomes "?", which names no file.
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text)
        bytes.append(c.unicode() >= 1 && c.unicode() <= 255 ? char(c.unicode()) : '?');
    return QString::fromUtf8(walk(bytes, key, unscrambled));
}

bool ListContains(const FileList& list, const QString& text)
{
    const int count = list.count();
    bool found = false;
    for (int position = 1; position <= count; ++position)
        found = list.rowText(position) == text || found;
    return found;
}

void RecordSampleFiles(Settings& settings, const QString& programFolder)
{
    const QString folder = programFolder + SampleFolderName;
    QStringList paths;
    for (const QString& name : ListFilesInFolder(folder, QStringLiteral("*.*")))
        paths.append(folder + u'/' + name);
    settings.write(SettingKey::Snapshot, ScrambleText(paths.join(PathSeparator), SampleKey));
}

void LoadSampleFiles(FileList& list, Settings& settings, Dialogs& dialogs,
                     const QString& programFolder)
{
    const QString record =
        UnscrambleText(settings.read(SettingKey::Snapshot, QString()), SampleKey);
    for (const QString& path : record.split(PathSeparator, Qt::SkipEmptyParts)) {
        if (PathExists(path) && !ListContains(list, path))
            list.append(path);
    }
    if (dialogs.message(OpenFolderQuestion, MessageButtons::YesNo, MessageIcon::None) ==
        MessageAnswer::Yes)
        dialogs.openFolder(programFolder + SampleFolderName + u'/');
}

} // namespace padwell
