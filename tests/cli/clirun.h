#pragma once

// padwell-cli run as scripts run it, and its --report read back: for the tests that
// run the built program. Compiled into each of them, which names the program in
// PADWELL_CLI.

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace padwell::clitest
{

struct Result {
    int exitCode = -1;
    QString out;
    QString err;
};

// The program run with `arguments` in `workingDirectory`, given `input` on standard
// input. A run that crashes or does not end within five minutes (a run through
// LibreOffice starts an office per workbook) gives exit code -1.
Result runCli(const QStringList& arguments, const QString& workingDirectory = {},
              const QByteArray& input = {});

// A file's bytes; none when it cannot be read.
QByteArray bytesOf(const QString& path);

// The objects of a JSON Lines report; an empty list when any line is no object.
QList<QJsonObject> reportLines(const QByteArray& bytes);
QList<QJsonObject> linesOfKind(const QList<QJsonObject>& lines, const QString& kind);

} // namespace padwell::clitest
