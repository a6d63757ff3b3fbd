#pragma once

#include <QElapsedTimer>
#include <QString>

#include <cstdio>
#include <optional>

namespace padwell::cli
{

// What padwell-cli shows on stderr while it works: on a terminal one bar line redrawn
// in place (workbooks done of all, cells changed per second, time left); elsewhere,
// for logs and pipes, one plain line per workbook started. Failures are printed as
// lines of their own in both. Not thread-safe: the caller calls one member at a time.
class ProgressDisplay
{
public:
    ProgressDisplay(std::FILE* stream, int total, bool terminal);

    void started(int position, const QString& path);
    void finished(qint64 cellsChanged);
    void failed(const QString& path, const QString& reason);
    // A line of its own about the run as a whole, ending with a line feed.
    void note(const QString& line);
    // Takes the bar off the screen, so what follows starts on a clean line.
    void close();

    // The bar line for `width` columns; secondsLeft is unknown before the first
    // workbook is done.
    static QString barLine(int done, int total, double cellsPerSecond,
                           std::optional<double> secondsLeft, int width);
    // Whether stderr is a terminal that redraws a line in place.
    static bool stderrIsTerminal();

private:
    void draw();
    void clear();

    std::FILE* m_stream;
    int m_total;
    bool m_terminal;
    bool m_drawn = false;
    int m_done = 0;
    qint64 m_cells = 0;
    QElapsedTimer m_clock;
};

} // namespace padwell::cli
