#pragma once

// Helpers for the Calc back-end's tests: a server that keeps every instance it made,
// and a driver that answers Calc's range selection box through the X server.

#include "engine/automation.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

namespace padwell::test
{

// Hands out the instances of `inner` and keeps them, so a test can read the workbooks
// that a change run left open.
class KeepingServer : public AutomationServer
{
public:
    explicit KeepingServer(AutomationServer& inner) : m_inner(inner) {}

    std::shared_ptr<Application> createInstance() override;
    std::shared_ptr<Application> attachRunning() override { return m_inner.attachRunning(); }
    QString applicationName() const override { return m_inner.applicationName(); }
    ApplicationFamily family() const override { return m_inner.family(); }

    QList<std::shared_ptr<Application>> instances;

private:
    AutomationServer& m_inner;
};

// Waits for Calc's selection box titled `title` and answers it as a user would: types
// each answer into its field and presses Enter, or presses Escape for an empty answer.
// A box may be on screen before it takes keys: one still open a while after its
// answer gets the answer again. Runs from timers, so it works while the back-end
// waits in its own event loop.
class SelectionBoxDriver : public QObject
{
    Q_OBJECT
public:
    SelectionBoxDriver(QString title, QStringList answers);
    static bool available(); // xdotool is installed
    int answered() const { return m_answered; }

private:
    void poll();

    void send(const QString& window, const QString& answer);

    QString m_title;
    QStringList m_answers;
    int m_answered = 0;
    QString m_window; // the box answered last
    QElapsedTimer m_sent;
    QTimer m_timer;
};

} // namespace padwell::test
