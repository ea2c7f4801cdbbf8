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
// The credentials carry the origin they were saved for ("origin", scheme://host:port as
// OriginOf gives it): SetCredentials takes it from the page's "origin" member (the service
// the user typed them for; the page hands over the password along with it, so it cannot
// point a stored one elsewhere), and only the editor moves it afterwards (BindCredentials,
// after the user said yes). What the user allowed per origin (certificate errors ignored,
// Basic over plain http) is kept in "origins" beside them (0600): SetSettings records its
// "tlsIgnore" for the origin its "origin" names, SetOriginRule the rest.
//
// A method that fails leaves lastError() saying what could not be stored and why.
//
// The page's methods belong to one thread (the window's); settingsText and
// credentialsText may be called from any thread (the fetch workers).
#pragma once

#include "odata/HttpTransport.h"
#include "odata/Sealing.h"

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <utility>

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
    QString originRulesPath() const;

    // What the editor needs to know of the stored credentials before a request.
    struct CredentialsInfo
    {
        std::string origin; // normalised; empty when saved without one
        std::string username;
        bool basicWithPassword = false; // authmode "basic" and a password
    };
    CredentialsInfo credentialsInfo() const;
    // Moves the stored credentials to origin (normalised by OriginOf).
    bool BindCredentials(const std::string &origin);

    // The per-origin rules (any thread), and one of them.
    std::string originRulesText() const;
    OriginRule originRule(const std::string &origin) const;
    bool SetOriginRule(const std::string &origin, const OriginRule &rule);

    // The message of the last failure to store (a user text naming the file), cleared by
    // taking it; empty when none.
    QString takeLastError() { return std::exchange(m_lastError, QString()); }

private:
    void loadCacheOnce();
    bool write(const QString &path, const QByteArray &bytes, bool privateFile);
    bool remove(const QString &path);
    bool fail(const QString &path, const QString &reason);
    bool writeCredentials(const nlohmann::json &credentials);

    StoreFolders m_folders;
    QByteArray m_scrambleKey;
    std::shared_ptr<const SecretSealer> m_sealer;
    std::optional<nlohmann::json> m_cache;
    QString m_lastError;
};

} // namespace tovix::odata
