#include "ground/errorreport.h"

#include <QStringList>

#include <new>

namespace padwell
{

QString Error::description() const
{
    QStringList place;
    if (!m_workbook.isEmpty() && !m_reasonNamesWorkbook)
        place.append(m_workbook);
    if (!m_cell.isEmpty())
        place.append(m_cell);
    if (place.isEmpty())
        return m_description;
    return place.join(QStringLiteral(", ")) + QStringLiteral(": ") + m_description;
}

QString Error::descriptionBesideWorkbook() const
{
    return m_cell.isEmpty() ? m_description : m_cell + QStringLiteral(": ") + m_description;
}

Error& Error::inWorkbook(const QString& fileName, bool reasonNamesIt)
{
    if (m_workbook.isEmpty()) {
        m_workbook = fileName;
        m_reasonNamesWorkbook = reasonNamesIt;
        m_what.clear();
    }
    return *this;
}

Error& Error::atCell(const QString& address)
{
    if (m_cell.isEmpty()) {
        m_cell = address;
        m_what.clear();
    }
    return *this;
}

const char* Error::what() const noexcept
{
    if (m_what.isEmpty())
        m_what = description().toUtf8();
    return m_what.constData();
}

QString describeException(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const Error& e) {
        return e.description();
    } catch (const std::bad_alloc&) {
        return QStringLiteral("Out of memory");
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("Unexpected error");
    }
}

const QString& SupportEmail()
{
    static const QString address = QStringLiteral(PADWELL_SUPPORT_EMAIL);
    return address;
}

QString errorReportText(const QString& description, const QString& location, int line)
{
    return description + QStringLiteral("\r\n") + location + QStringLiteral("at line ") +
           QString::number(line) + QStringLiteral("\r\r") +
           QStringLiteral("Please email screenshot of this message to ") + SupportEmail();
}

void ShowErrorReport(Dialogs& dialogs, const QString& description, const QString& location,
                     int line)
{
    dialogs.message(errorReportText(description, location, line), MessageButtons::Ok,
                    MessageIcon::Exclamation, QStringLiteral("Application Error"));
}

void ErrorTrap::report(int line, std::exception_ptr failure)
{
    ++m_reports;
    ShowErrorReport(m_dialogs, describeException(failure), m_location, line);
}

} // namespace padwell
