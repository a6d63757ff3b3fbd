#include "ground/settings.h"

#include "ground/error.h"

#include <QSettings>
#include <QtNumeric>

namespace padwell
{

namespace
{
const QString Section = QStringLiteral("Padwell");
}

QString settingKeyName(SettingKey key)
{
    switch (key) {
    case SettingKey::Option:
        return QStringLiteral("Option");
    case SettingKey::Type:
        return QStringLiteral("Type");
    case SettingKey::Extension:
        return QStringLiteral("Extension");
    case SettingKey::LastFolder:
        return QStringLiteral("LastFolder");
    case SettingKey::Snapshot:
        return QStringLiteral("Snapshot");
    case SettingKey::Backend:
        return QStringLiteral("Backend");
    case SettingKey::Soffice:
        return QStringLiteral("Soffice");
    }
    return {};
}

Settings::Settings()
    : m_store(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                          QStringLiteral("Orvandel"), QStringLiteral("Orvandel")))
{
}

Settings::Settings(const QString& iniFile)
    : m_store(std::make_unique<QSettings>(iniFile, QSettings::IniFormat))
{
}

Settings::~Settings() = default;

QString Settings::read(SettingKey key, const QString& defaultValue) const
{
    return m_store->value(Section + u'/' + settingKeyName(key), defaultValue).toString();
}

void Settings::write(SettingKey key, const QString& value)
{
    m_store->setValue(Section + u'/' + settingKeyName(key), value);
    m_store->sync();
    if (m_store->status() != QSettings::NoError)
        throw Error(ErrorNumber::PermissionDenied,
                    QStringLiteral("The settings could not be saved."), m_store->fileName());
}

double Settings::readNumber(SettingKey key, double defaultValue) const
{
    const QString text = read(key, QString::number(defaultValue)).trimmed();
    bool ok = false;
    const double number = text.toDouble(&ok);
    // Qt also reads "nan" and "inf", which are no decimal numbers.
    if (!ok || !qIsFinite(number))
        throw Error::typeMismatch();
    return number;
}

QString Settings::fileName() const
{
    return m_store->fileName();
}

} // namespace padwell
