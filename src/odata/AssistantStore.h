// What the assistant page keeps from one run to the next: the response cache, the
// assistant's settings and the user's credentials for Basic authentication.
//
// Folders: the local one $XDG_DATA_HOME/tovix-editor/odata ("cache", "odata_auth"), the
// roaming one $XDG_CONFIG_HOME/tovix-editor/odata ("settings"); both made 0700 on first
// use. Cache and settings are scrambled (each byte xor one of an 8-byte key, a setting):
// that keeps them from being read at a glance and is no protection. The credentials are
// sealed (SecretSealer) and written 0600; "password" never leaves through GetCredentials.
// Every write is atomic (a temporary file renamed over the old one), so a worker reading
// while the page writes sees the old file or the new one, never half of one.
//
// The page's methods belong to one thread (the window's); settingsText and
// credentialsText may be called from any thread (the fetch workers).
#pragma once

#include "odata/Sealing.h"

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <string>

namespace tovix::odata {

struct StoreFolders
{
    QString local;
    QString roaming;
};

// The XDG folders above (with their usual defaults under the home folder).
StoreFolders DefaultStoreFolders();

// The scrambling key as the setting holds it: 16 hexadecimal digits. A text that is not
// gives the built-in default.
QByteArray ScrambleKeyFromText(const QString &hex);
inline constexpr const char *kDefaultScrambleKeyHex = "5A3C96E1B7240F8D";

class AssistantStore
{
public:
    // sealer may be null or unusable: credentials then cannot be stored or read.
    AssistantStore(StoreFolders folders, QByteArray scrambleKey,
                   std::shared_ptr<const SecretSealer> sealer);

    QString LoadCache();
    bool UpdateCache(const QString &key, const QString &entryJson);
    bool ClearCache();
    QString GetSettings() const;
    bool SetSettings(const QString &json);
    QString GetCredentials() const;
    bool SetCredentials(const QString &json);
    bool ClearCredentials();

    // For the fetch workers (any thread): the settings text ("{}" when none) and the
    // credentials text with the password ("{}" when none or unreadable).
    std::string settingsText() const;
    std::string credentialsText() const;

    QString cachePath() const;
    QString settingsPath() const;
    QString credentialsPath() const;

private:
    void loadCacheOnce();

    StoreFolders m_folders;
    QByteArray m_scrambleKey;
    std::shared_ptr<const SecretSealer> m_sealer;
    std::optional<nlohmann::json> m_cache;
};

} // namespace tovix::odata
