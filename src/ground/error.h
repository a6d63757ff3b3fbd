#pragma once

#include <QString>
#include <exception>

namespace padwell
{

// Error numbers the program tests for. They keep the numbering of the automation
// world the program was designed for, so reports and tests speak one language.
enum class ErrorNumber : int {
    Overflow = 6,
    TypeMismatch = 13,
    FileNotFound = 53,
    PermissionDenied = 70,
    PathNotFound = 76,
    ObjectNotSupported = 438,
    ApplicationDefined = 1004,
    FileNameBufferTooSmall = 20476,
};

// A failure of one statement. `description()` is the short text the error report
// shows; `detail()` carries technical facts (a part name, an offset) for developers.
//
// A failure may be placed: the workbook it concerns (its file name) and the cell
// (Sheet1!C5). The description then names them before the reason, so that a run over
// many workbooks says which one failed: "Book.xlsx, Sheet1!C5: <reason>". Whoever
// knows a place first gives it; whoever learns it later does not overwrite it.
class Error : public std::exception
{
public:
    Error(ErrorNumber number, QString description, QString detail = {})
        : m_number(static_cast<int>(number)), m_description(std::move(description)),
          m_detail(std::move(detail))
    {
    }
    Error(int number, QString description, QString detail = {})
        : m_number(number), m_description(std::move(description)), m_detail(std::move(detail))
    {
    }

    int number() const { return m_number; }
    bool is(ErrorNumber n) const { return m_number == static_cast<int>(n); }
    // The reason, preceded by the place where one is given.
    QString description() const;
    // The description where the workbook is named beside it already (a command
    // line's "path: ..."): the cell, if any, and the reason.
    QString descriptionBesideWorkbook() const;
    // The reason alone.
    const QString& reason() const { return m_description; }
    const QString& detail() const { return m_detail; }

    const QString& workbook() const { return m_workbook; }
    const QString& cell() const { return m_cell; }
    // Places the failure in a workbook, unless it is placed in one already. A reason
    // that names the file itself ("Book.xlsx" could not be found) says so, and the
    // description does not name it twice.
    Error& inWorkbook(const QString& fileName, bool reasonNamesIt = false);
    // Places the failure at a cell ("Sheet1!C5"), unless it is placed at one already.
    Error& atCell(const QString& address);
    const char* what() const noexcept override;

    static Error overflow() { return Error(ErrorNumber::Overflow, QStringLiteral("Overflow")); }
    static Error typeMismatch()
    {
        return Error(ErrorNumber::TypeMismatch, QStringLiteral("Type mismatch"));
    }

private:
    int m_number;
    QString m_description;
    QString m_detail;
    QString m_workbook;
    bool m_reasonNamesWorkbook = false;
    QString m_cell;
    mutable QByteArray m_what;
};

// The description of whatever was thrown, for the error report.
QString describeException(std::exception_ptr failure);

} // namespace padwell
