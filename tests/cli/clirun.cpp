#include "clirun.h"

#include <QFile>
#include <QJsonDocument>
#include <QProcess>

namespace padwell::clitest
{

Result runCli(const QStringList& arguments, const QString& workingDirectory,
              const QByteArray& input)
{
    QProcess process;
    process.setWorkingDirectory(workingDirectory);
    process.start(QStringLiteral(PADWELL_CLI), arguments);
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QList<QJsonObject> reportLines(const QByteArray& bytes)
{
    QList<QJsonObject> objects;
    for (const QByteArray& line : bytes.split('\n')) {
        if (line.isEmpty())
            continue;
        const QJsonDocument document = QJsonDocument::fromJson(line);
        if (!document.isObject())
            return {};
        objects.append(document.object());
    }
    return objects;
}

QList<QJsonObject> linesOfKind(const QList<QJsonObject>& lines, const QString& kind)
{
    QList<QJsonObject> kept;
    for (const QJsonObject& line : lines)
        if (line.value("kind").toString() == kind)
            kept.append(line);
    return kept;
}

} // namespace padwell::clitest
