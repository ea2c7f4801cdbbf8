// The settings and profile values as the windows see them.
//
// Settings are the named values "Tovix Editor.<name>" held by core::Settings (each write goes
// to the store at once); the profile holds window and pane state by section and entry, as
// numbers or binary values. Without a profile store (tests) the profile lives in memory.
// Every change of a setting is announced, whoever wrote it, so that what depends on a
// setting follows it.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringView>
#include <QVariant>

namespace tovix::core {
class Settings;
}
namespace tovix::platform {
class SettingsStore;
}

namespace tovix::shell {

class ShellSettings : public QObject
{
    Q_OBJECT
public:
    // Neither is owned; profile may be null.
    ShellSettings(core::Settings &settings, platform::SettingsStore *profile);
    ~ShellSettings() override;

    int number(QStringView name) const;
    QString text(QStringView name) const;
    // Change the held value and write it at once.
    void writeNumber(QStringView name, int value);
    void writeText(QStringView name, const QString &value);
    core::Settings &core() { return m_settings; }
    // The ANSI code page in use (see core::Settings::ansiCodePage).
    int ansiCodePage() const;

    // fallback's type decides how the value is read: a number (int), a text (QString) or
    // binary (QByteArray).
    QVariant profile(const QString &section, const QString &entry,
                     const QVariant &fallback = QVariant(QByteArray())) const;
    void writeProfile(const QString &section, const QString &entry, const QVariant &value);

signals:
    // A setting was written (by a command, the options dialog, or anyone holding the
    // settings); name is spelled as the table spells it ("Tovix Editor.ColorKeyword").
    void settingChanged(const QString &name);

private:
    core::Settings &m_settings;
    platform::SettingsStore *m_profile;
    QHash<QString, QVariant> m_memoryProfile; // "section/entry", when there is no store
    int m_listener = 0;
};

} // namespace tovix::shell
