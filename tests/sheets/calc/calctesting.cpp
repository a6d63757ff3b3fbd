#include "calctesting.h"

#include <QProcess>
#include <QStandardPaths>

namespace padwell::test
{

std::shared_ptr<Application> KeepingServer::createInstance()
{
    std::shared_ptr<Application> instance = m_inner.createInstance();
    instances.append(instance);
    return instance;
}

SelectionBoxDriver::SelectionBoxDriver(QString title, QStringList answers)
    : m_title(std::move(title)), m_answers(std::move(answers))
{
    connect(&m_timer, &QTimer::timeout, this, &SelectionBoxDriver::poll);
    m_timer.start(250);
}

bool SelectionBoxDriver::available()
{
    return !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty();
}

namespace
{

QString xdotool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    process.waitForFinished(5000);
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

} // namespace

void SelectionBoxDriver::poll()
{
    const QString window = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                    QStringLiteral("--name"), m_title})
                               .section(u'\n', 0, 0);
    if (window.isEmpty()) {
        if (m_answered >= m_answers.size())
            m_timer.stop();
        return;
    }
    if (window == m_window) {
        // Each box is a window of its own, so the keys did not reach this one.
        if (m_sent.elapsed() > 2000)
            send(window, m_answers.at(m_answered - 1));
        return;
    }
    if (m_answered >= m_answers.size())
        return;
    m_window = window;
    send(window, m_answers.at(m_answered++));
}

void SelectionBoxDriver::send(const QString& window, const QString& answer)
{
    m_sent.start();
    // Without a window manager the box must be given the focus by hand.
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    if (answer.isEmpty()) {
        xdotool(
            {QStringLiteral("key"), QStringLiteral("--window"), window, QStringLiteral("Escape")});
        return;
    }
    xdotool({QStringLiteral("key"), QStringLiteral("--window"), window, QStringLiteral("ctrl+a")});
    xdotool({QStringLiteral("type"), QStringLiteral("--window"), window, answer});
    xdotool({QStringLiteral("key"), QStringLiteral("--window"), window, QStringLiteral("Return")});
}

} // namespace padwell::test
