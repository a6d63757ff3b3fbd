#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace padwell::builtin
{

// [Content_Types].xml: the media type of every part, by override or by extension.
class ContentTypes
{
public:
    ContentTypes() = default;
    explicit ContentTypes(const QByteArray& xml);

    QString of(const QString& part) const;

    // The part without the override of `part`.
    static QByteArray withoutOverride(const QByteArray& xml, const QString& part);
    // The part with an override giving `part` the media type `type`.
    static QByteArray withOverride(const QByteArray& xml, const QString& part, const QString& type);

private:
    QHash<QString, QString> m_overrides; // normalized part name -> type
    QHash<QString, QString> m_defaults;  // lower-case extension -> type
};

} // namespace padwell::builtin
