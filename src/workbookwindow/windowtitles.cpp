/*
 * For each path, finds the fewest trailing folder names that no other path with the same file name
 * but a different folder ends in. For "/r/2024/a.xlsx" and "/r/2025/a.xlsx", one name already
 * differs, so the parts are "2024" and "2025". When every length is shared, the whole folder in
 * native separators stays.
 */
#include "workbookwindow/windowtitles.h"

#include <QDir>
#include <QFileInfo>

namespace padwell::builtin
{

namespace
{

// The last `count` names, or all of them when count exceeds their number.
QStringList lastNames(const QStringList& names, qsizetype count)
{
    return names.mid(std::max<qsizetype>(0, names.size() - count));
}

} // namespace

QStringList DistinguishingFolders(const QStringList& paths)
{
    QStringList fileNames;
    QStringList folders;
    QList<QStringList> folderNames;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        fileNames.append(info.fileName());
        folders.append(QDir::cleanPath(info.absolutePath()));
        folderNames.append(folders.last().split(QLatin1Char('/'), Qt::SkipEmptyParts));
    }

    QStringList parts;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        QList<qsizetype> others;
        for (qsizetype j = 0; j < paths.size(); ++j) {
            // File names compare case-sensitively, and a path in the same folder does not count,
            // so a file opened twice gets no part.
            if (fileNames.at(j) == fileNames.at(i) && folders.at(j) != folders.at(i))
                others.append(j);
        }
        QString part;
        if (!others.isEmpty()) {
            part = QDir::toNativeSeparators(folders.at(i));
            // Tries 1, 2, ... trailing names and stops at the first length that no other path
            // shares.
            for (qsizetype count = 1; count <= folderNames.at(i).size(); ++count) {
                const QStringList mine = lastNames(folderNames.at(i), count);
                const bool shared = std::any_of(others.begin(), others.end(), [&](qsizetype j) {
                    return lastNames(folderNames.at(j), count) == mine;
                });
                if (!shared) {
                    part = QDir::toNativeSeparators(mine.join(QLatin1Char('/')));
                    break;
                }
            }
        }
        parts.append(part);
    }
    return parts;
}

} // namespace padwell::builtin
