#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace padwell::builtin
{

struct Relationship {
    QString id;
    QString type;
    QString target; // the part name it resolves to, normalized (or the URI when external)
    bool external = false;

    // Relationship types differ between transitional and strict packages only in
    // their base URI, so they are matched by their last segment ("worksheet").
    bool hasType(QStringView last) const;
};

// A relationships part (_rels/*.rels): where one part's references lead.
class Relationships
{
public:
    Relationships() = default;
    // `source` is the part whose relationships these are ("" for the package).
    // Fails (std::runtime_error) when the XML is not well-formed.
    Relationships(const QByteArray& xml, const QString& source);

    static QString partFor(const QString& source);

    const QList<Relationship>& all() const { return m_all; }
    std::optional<Relationship> byId(const QString& id) const;
    std::optional<Relationship> firstOfType(QStringView last) const;

    // The relationships part without the relationships that lead to `target`.
    static QByteArray withoutTarget(const QByteArray& xml, const QString& source,
                                    const QString& target);

    // The relationships part with one more relationship, whose new id is returned in
    // `id`; `xml` empty makes a new part.
    static QByteArray withAdded(const QByteArray& xml, const QString& type, const QString& target,
                                QString& id);

    static QString resolve(const QString& source, const QString& target);

private:
    QList<Relationship> m_all;
};

} // namespace padwell::builtin
