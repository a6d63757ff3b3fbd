#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace padwell::test
{

// Makes files (and the folders they need) below `root`; a path ending in "/" makes
// just the folder.
inline void MakeTree(const QString& root, const QStringList& paths)
{
    for (const QString& relative : paths) {
        const QString path = root + u'/' + relative;
        if (relative.endsWith(u'/')) {
            QDir().mkpath(path);
            continue;
        }
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("x");
    }
}

} // namespace padwell::test
