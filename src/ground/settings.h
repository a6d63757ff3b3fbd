#pragma once

#include <QString>

#include <memory>

class QSettings;

namespace padwell
{

// Backend: auto, builtin or calc. Soffice: LibreOffice's start script, where it is not
// on the PATH or in its usual folders.
enum class SettingKey { Option, Type, Extension, LastFolder, Snapshot, Backend, Soffice };

QString settingKeyName(SettingKey key);

// The per-user settings store: text values addressed by the application name
// "Orvandel", the section "Padwell" and a key. Every value is written the moment it
// changes; nothing is written at exit and nothing is ever removed.
// On Linux the store is an INI file in the user's configuration folder
// (~/.config/Orvandel/Orvandel.ini); any character code 1 to 255 round-trips.
class Settings
{
public:
    Settings();
    // A store kept in the given INI file, for tests.
    explicit Settings(const QString& iniFile);
    ~Settings();

    QString read(SettingKey key, const QString& defaultValue) const;
    void write(SettingKey key, const QString& value);

    // Reads the value as a decimal number. A missing key gives the default; a value
    // that is not a finite number fails with "Type mismatch".
    double readNumber(SettingKey key, double defaultValue) const;

    QString fileName() const;

private:
    std::unique_ptr<QSettings> m_store;
};

} // namespace padwell
