#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace padwell::builtin {

// sharedStrings.xml: the texts cells of type "s" point to by index. Rich text runs
// are joined; phonetic runs (rPh) are reading aids, not part of the text.
class SharedStrings {
public:
    SharedStrings() = default;
    // Fails (std::runtime_error) when the markup is cut off.
    explicit SharedStrings(const QByteArray& xml);

    qsizetype count() const { return m_strings.size(); }
    // Empty for an index outside the table.
    QString at(qsizetype index) const { return index >= 0 && index < m_strings.size() ? m_strings.at(index) : QString(); }

private:
    QList<QString> m_strings;
};

} // namespace padwell::builtin
