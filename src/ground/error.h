#pragma once

#include <QString>
#include <exception>

namespace padwell {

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
class Error : public std::exception {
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
    const QString& description() const { return m_description; }
    const QString& detail() const { return m_detail; }
    const char* what() const noexcept override;

    static Error overflow() { return Error(ErrorNumber::Overflow, QStringLiteral("Overflow")); }
    static Error typeMismatch() { return Error(ErrorNumber::TypeMismatch, QStringLiteral("Type mismatch")); }

private:
    int m_number;
    QString m_description;
    QString m_detail;
    mutable QByteArray m_what;
};

// The description of whatever was thrown, for the error report.
QString describeException(std::exception_ptr failure);

} // namespace padwell
