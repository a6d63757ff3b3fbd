#pragma once

#include "ground/dialogs.h"
#include "ground/error.h"

#include <QString>
#include <exception>
#include <utility>

namespace padwell
{

// Location texts of the guarded actions; each ends with one space.
namespace Location
{
inline const QString FormLoad = QStringLiteral("in Brannock2021/08/31.Form1.Form_Load ");
inline const QString AddFiles = QStringLiteral("in Brannock2021/08/31.Form1.PushButton1_Click ");
inline const QString StartChanging =
    QStringLiteral("in Brannock2021/08/31.Form1.PushButton2_Click ");
inline const QString LoadSamples = QStringLiteral("in Brannock2021/08/31.Form1.PushButton3_Click ");
inline const QString AddFolder = QStringLiteral("in Brannock2021/08/31.Form1.PushButton5_Click ");
inline const QString ClearList = QStringLiteral("in Brannock2021/08/31.Form1.PushButton7_Click ");
inline const QString SubDirectories =
    QStringLiteral("in Wendmoor2021/08/31.AddFolder.GetSubDirectories2016 ");
} // namespace Location

const QString& SupportEmail();

QString errorReportText(const QString& description, const QString& location, int line);

// Shows the one error report: description, location, line, and where to send it.
void ShowErrorReport(Dialogs& dialogs, const QString& description, const QString& location,
                     int line);

// The error trap of one guarded action. Each numbered statement runs through it:
//
//     ErrorTrap trap(dialogs, Location::ClearList);
//     trap.step(100, [&] { list.clear(); });
//     if (trap.test(132, [&] { return settings.number("Option") == 1; })) ...
//
// A failing statement shows the report with its line number and the action goes on
// with the next one. A routine called inside a statement has no trap of its own: its
// failure ends the routine and counts as the caller's statement failing.
class ErrorTrap
{
public:
    ErrorTrap(Dialogs& dialogs, QString location)
        : m_dialogs(dialogs), m_location(std::move(location))
    {
    }

    // Runs one statement. Returns false when it failed (the report has been shown).
    template <typename Statement> bool step(int line, Statement&& statement)
    {
        try {
            std::forward<Statement>(statement)();
            return true;
        } catch (...) {
            report(line, std::current_exception());
            return false;
        }
    }

    // Runs the test of a conditional. A test that fails goes on inside the statements
    // it guards, so a failure answers true.
    template <typename Condition> bool test(int line, Condition&& condition)
    {
        try {
            return static_cast<bool>(std::forward<Condition>(condition)());
        } catch (...) {
            report(line, std::current_exception());
            return true;
        }
    }

    int reportCount() const { return m_reports; }
    Dialogs& dialogs() const { return m_dialogs; }

private:
    void report(int line, std::exception_ptr failure);

    Dialogs& m_dialogs;
    QString m_location;
    int m_reports = 0;
};

} // namespace padwell
