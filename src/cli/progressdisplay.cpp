#include "cli/progressdisplay.h"

#include "cli/clitext.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <sys/ioctl.h>
#include <unistd.h>

namespace padwell::cli
{

namespace
{

int terminalWidth(std::FILE* stream)
{
    winsize size{};
    if (ioctl(fileno(stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

QString duration(double seconds)
{
    const qint64 whole = qint64(std::ceil(seconds));
    if (whole >= 3600)
        return QStringLiteral("%1:%2:%3")
            .arg(whole / 3600)
            .arg(whole / 60 % 60, 2, 10, QLatin1Char('0'))
            .arg(whole % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

ProgressDisplay::ProgressDisplay(std::FILE* stream, int total, bool terminal)
    : m_stream(stream), m_total(total), m_terminal(terminal)
{
    m_clock.start();
}

bool ProgressDisplay::stderrIsTerminal()
{
    const QByteArray term = qgetenv("TERM");
    return isatty(fileno(stderr)) && term != "dumb";
}

QString ProgressDisplay::barLine(int done, int total, double cellsPerSecond,
                                 std::optional<double> secondsLeft, int width)
{
    const QString counts = QStringLiteral(" %1/%2 workbooks  %3 cells/s  %4")
                               .arg(done)
                               .arg(total)
                               .arg(QLocale(QLocale::English, QLocale::UnitedStates)
                                        .toString(qint64(std::llround(cellsPerSecond))))
                               .arg(secondsLeft ? duration(*secondsLeft) + QStringLiteral(" left")
                                                : QStringLiteral("--:-- left"));
    // The bar takes what the counts leave of the line, within reason; the last column
    // stays free, since writing there makes some terminals wrap.
    const int barWidth = std::clamp(width - 1 - int(counts.size()) - 2, 0, 50);
    if (barWidth < 10)
        return counts.trimmed().left(std::max(0, width - 1));
    const int filled = total > 0 ? int(qint64(barWidth) * done / total) : barWidth;
    return u'[' + QString(filled, u'#') + QString(barWidth - filled, u'.') + u']' + counts;
}

void ProgressDisplay::started(int position, const QString& path)
{
    if (!m_terminal) {
        std::fputs(CliText::Progress(position, m_total, path).toLocal8Bit().constData(), m_stream);
        std::fflush(m_stream);
        return;
    }
    draw();
}

void ProgressDisplay::finished(qint64 cellsChanged)
{
    ++m_done;
    m_cells += cellsChanged;
    if (m_terminal)
        draw();
}

void ProgressDisplay::failed(const QString& path, const QString& reason)
{
    note(CliText::Failure(path, reason));
}

void ProgressDisplay::note(const QString& line)
{
    clear();
    std::fputs(line.toLocal8Bit().constData(), m_stream);
    std::fflush(m_stream);
    if (m_terminal && m_drawn)
        draw();
}

void ProgressDisplay::close()
{
    clear();
}

void ProgressDisplay::draw()
{
    const double elapsed = std::max(1e-3, m_clock.nsecsElapsed() / 1e9);
    std::optional<double> left;
    if (m_done > 0)
        left = elapsed / m_done * (m_total - m_done);
    const QString line = barLine(m_done, m_total, m_cells / elapsed, left, terminalWidth(m_stream));
    std::fputs(("\r\x1b[K" + line).toLocal8Bit().constData(), m_stream);
    std::fflush(m_stream);
    m_drawn = true;
}

void ProgressDisplay::clear()
{
    if (!m_drawn)
        return;
    std::fputs("\r\x1b[K", m_stream);
    std::fflush(m_stream);
}

} // namespace padwell::cli
