/*
 * Gives the windows one object for named settings and profile values. Named reads and writes go
 * straight to core::Settings, and each change core::Settings reports is sent on as settingChanged.
 * Profile values go to the platform store when one was given, with std::string section and entry
 * names and chosen by the QVariant's type; without a store they live in a hash keyed
 * "section/entry". The listener registered in the constructor must be removed in the destructor,
 * since its lambda captures this.
 */
#include "shell/base/ShellSettings.h"

#include "core/Settings.h"
#include "platform/SettingsStore.h"

namespace tovix::shell {

ShellSettings::ShellSettings(core::Settings &settings, platform::SettingsStore *profile)
    : m_settings(settings), m_profile(profile)
{
    m_listener = m_settings.addChangeListener(
        [this](QStringView name) { emit settingChanged(name.toString()); });
}

ShellSettings::~ShellSettings()
{
    // Without this the listener's lambda would still reach a destroyed object on the next change
    // of a setting.
    m_settings.removeChangeListener(m_listener);
}

int ShellSettings::number(QStringView name) const
{
    return int(m_settings.number(name));
}

int ShellSettings::ansiCodePage() const
{
    return m_settings.ansiCodePage();
}

QString ShellSettings::text(QStringView name) const
{
    return m_settings.text(name);
}

void ShellSettings::writeNumber(QStringView name, int value)
{
    // The int is stored as its unsigned 32-bit pattern; number() casts the value it reads back to
    // int.
    m_settings.WriteSetting(name, quint32(value));
}

void ShellSettings::writeText(QStringView name, const QString &value)
{
    m_settings.WriteSetting(name, value);
}

QVariant ShellSettings::profile(const QString &section, const QString &entry,
                                const QVariant &fallback) const
{
    // In memory the value comes back with the type it was written with, not converted to the
    // fallback's type.
    if (!m_profile)
        return m_memoryProfile.value(section + u'/' + entry, fallback);
    const std::string s = section.toStdString();
    const std::string e = entry.toStdString();
    if (fallback.typeId() == QMetaType::QByteArray) {
        const auto bytes = m_profile->readBinary(s, e);
        if (!bytes)
            return fallback;
        return QByteArray(reinterpret_cast<const char *>(bytes->data()), qsizetype(bytes->size()));
    }
    if (fallback.typeId() == QMetaType::QString) {
        const auto text = m_profile->readText(s, e);
        return text ? QVariant(QString::fromStdString(*text)) : fallback;
    }
    // Any fallback that is neither binary nor text, an empty QVariant included, reads a number.
    const auto n = m_profile->readNumber(s, e);
    return n ? QVariant(int(*n)) : fallback;
}

void ShellSettings::writeProfile(const QString &section, const QString &entry,
                                 const QVariant &value)
{
    if (!m_profile) {
        m_memoryProfile.insert(section + u'/' + entry, value);
        return;
    }
    const std::string s = section.toStdString();
    const std::string e = entry.toStdString();
    if (value.typeId() == QMetaType::QByteArray) {
        const QByteArray b = value.toByteArray();
        m_profile->writeBinary(s, e, std::vector<std::uint8_t>(b.begin(), b.end()));
    } else if (value.typeId() == QMetaType::QString) {
        m_profile->writeText(s, e, value.toString().toStdString());
    } else {
        m_profile->writeNumber(s, e, std::uint32_t(value.toInt()));
    }
}

} // namespace tovix::shell
