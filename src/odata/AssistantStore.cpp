/*
 * Keeps the assistant page's cache, settings, credentials and per-origin rules as files in two
 * folders. Cache and settings pass through scramble() when written and read, credentials through
 * the SecretSealer, and origin rules are stored as plain JSON. Everything except the cache is read
 * from its file on each call. The cache is loaded once into m_cache and written whole after each
 * update. Every write goes through write() and every removal through remove(); a failure records
 * its text through fail() and returns false.
 */
#include "odata/AssistantStore.h"

#include "core/ScriptFileWriter.h"
#include "core/UiText.h"
#include "odata/JsonText.h"
#include "platform/OwnFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <limits>

namespace tovix::odata {
namespace {

// An empty or relative variable is ignored in favour of the home default. For example, with
// XDG_DATA_HOME unset, the result is the home folder plus "/.local/share/tovix-editor/odata".
QString xdgFolder(const char *variable, const char *homeDefault)
{
    QString base = qEnvironmentVariable(variable);
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QLatin1Char('/') + QLatin1String(homeDefault);
    return base + QStringLiteral("/tovix-editor/odata");
}

void makeFolder(const QString &folder)
{
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Xors each byte with the key byte at index i % 8. Applying it twice gives back the input, so the
// same call both scrambles and unscrambles. A key of any other length leaves the bytes unchanged.
QByteArray scramble(QByteArray bytes, const QByteArray &key)
{
    if (key.size() != 8)
        return bytes;
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(bytes[i] ^ key[i % 8]);
    return bytes;
}

// A file that cannot be opened, or that belongs to another user, reads as empty.
QByteArray readFile(const QString &path)
{
    // Any status other than Read gives an empty array, which every caller here treats as "no
    // stored data".
    platform::OwnFile file = platform::ReadOwnFile(QFile::encodeName(path).toStdString(), 0,
                                                   std::numeric_limits<std::size_t>::max());
    if (file.status != platform::OwnFileStatus::Read)
        return {};
    return QByteArray::fromStdString(file.bytes);
}

// The one place the stores write a file; on failure error says why.
bool writeFile(const QString &path, const QByteArray &bytes, bool privateFile, QString *error)
{
    makeFolder(QFileInfo(path).absolutePath());
    platform::FileWriteOptions options;
    options.privateFile = privateFile;
    options.replaceAttributes = privateFile; // 0600 whatever the old file had
    const core::ScriptWriteResult written = core::writeFileSafely(path, bytes, options);
    if (!written.ok && error)
        *error = written.reason;
    return written.ok;
}

bool removeFile(const QString &path, QString *error)
{
    QFile file(path);
    // QFileInfo::exists is false for a dangling symlink, so the second test lets such a link be
    // removed. A path that is neither counts as already removed.
    if (!QFileInfo(path).exists() && !QFileInfo(path).isSymLink())
        return true;
    if (file.remove())
        return true;
    *error = file.errorString();
    return false;
}

std::string dumpCompact(const nlohmann::json &value)
{
    // -1 gives one-line output. The replace handler substitutes invalid UTF-8 instead of throwing,
    // so any stored text can be dumped.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace

StoreFolders DefaultStoreFolders()
{
    return {xdgFolder("XDG_DATA_HOME", ".local/share"), xdgFolder("XDG_CONFIG_HOME", ".config")};
}

QByteArray ScrambleKeyFromText(const QString &hex)
{
    // Anything other than exactly 16 hexadecimal digits falls back to the built-in key, so this
    // function returns an 8-byte key either way.
    const QByteArray fallback = QByteArray::fromHex(kDefaultScrambleKeyHex);
    if (hex.size() != 16)
        return fallback;
    // Non-ASCII characters are mapped to 'g', so they fail the hex test instead of being narrowed
    // to a byte that might pass.
    for (const QChar c : hex)
        if (!isxdigit(c.unicode() < 128 ? c.toLatin1() : 'g'))
            return fallback;
    return QByteArray::fromHex(hex.toLatin1());
}

AssistantStore::AssistantStore(StoreFolders folders, QByteArray scrambleKey,
                               std::shared_ptr<const SecretSealer> sealer)
    : m_folders(std::move(folders)), m_scrambleKey(std::move(scrambleKey)),
      m_sealer(std::move(sealer))
{
    makeFolder(m_folders.local);
    makeFolder(m_folders.roaming);
}

QString AssistantStore::cachePath() const
{
    return m_folders.local + QStringLiteral("/cache");
}
QString AssistantStore::settingsPath() const
{
    return m_folders.roaming + QStringLiteral("/settings");
}
QString AssistantStore::credentialsPath() const
{
    return m_folders.local + QStringLiteral("/odata_auth");
}
QString AssistantStore::originRulesPath() const
{
    return m_folders.local + QStringLiteral("/origins");
}

bool AssistantStore::fail(const QString &path, const QString &reason)
{
    m_lastError = core::UiText(u"odata_store_failed")
                      .replace(QStringLiteral("{path}"), path)
                      .replace(QStringLiteral("{reason}"), reason);
    return false;
}

bool AssistantStore::write(const QString &path, const QByteArray &bytes, bool privateFile)
{
    QString error;
    return writeFile(path, bytes, privateFile, &error) || fail(path, error);
}

bool AssistantStore::remove(const QString &path)
{
    QString error;
    return removeFile(path, &error) || fail(path, error);
}

void AssistantStore::loadCacheOnce()
{
    if (m_cache)
        return;
    // A missing, unreadable or foreign file reads as empty. Text that is not a JSON object is
    // replaced by an empty object below.
    const QByteArray bytes = scramble(readFile(cachePath()), m_scrambleKey);
    nlohmann::json cache;
    if (!bytes.isEmpty())
        cache = ParseJsonBounded(std::string_view(bytes.constData(), size_t(bytes.size())));
    if (!cache.is_object())
        cache = nlohmann::json::object();
    // Whatever was read, the cache ends up with an object "services" and version 1, the shape that
    // UpdateCache writes into.
    if (!cache.contains("services") || !cache["services"].is_object())
        cache["services"] = nlohmann::json::object();
    cache["version"] = 1;
    m_cache = std::move(cache);
}

QString AssistantStore::LoadCache()
{
    loadCacheOnce();
    return QString::fromStdString(dumpCompact(*m_cache));
}

bool AssistantStore::UpdateCache(const QString &key, const QString &entryJson)
{
    if (key.isEmpty())
        return false;
    // The entry is parsed before the cache is touched, so invalid entry text leaves both memory
    // and file unchanged.
    const nlohmann::json entry = ParseJsonBounded(entryJson.toStdString());
    if (entry.is_discarded())
        return fail(cachePath(), core::UiText(u"odata_store_not_json"));
    loadCacheOnce();
    (*m_cache)["services"][key.toStdString()] = entry;
    const std::string text = dumpCompact(*m_cache);
    return write(cachePath(), scramble(QByteArray::fromStdString(text), m_scrambleKey), false);
}

bool AssistantStore::ClearCache()
{
    // Memory is reset to the empty shape even when removing the file then fails.
    m_cache = nlohmann::json{{"services", nlohmann::json::object()}, {"version", 1}};
    return remove(cachePath());
}

QString AssistantStore::GetSettings() const
{
    return QString::fromStdString(settingsText());
}

std::string AssistantStore::settingsText() const
{
    // Returns the stored text itself once it parses, not a re-dumped form; text that does not
    // parse gives "{}".
    const QByteArray bytes = scramble(readFile(settingsPath()), m_scrambleKey);
    if (bytes.isEmpty())
        return "{}";
    std::string text = bytes.toStdString();
    if (ParseJsonBounded(text).is_discarded())
        return "{}";
    return text;
}

bool AssistantStore::SetSettings(const QString &json)
{
    const QByteArray bytes = json.toUtf8();
    if (bytes.isEmpty())
        return false;
    // Settings are saved before the origin rule is looked at. If saving the rule then fails, the
    // settings stay written and the false result reports the failure.
    if (!write(settingsPath(), scramble(bytes, m_scrambleKey), false))
        return false;
    // The certificate switch belongs to the origin the page names beside it.
    const nlohmann::json settings = ParseJsonBounded(bytes.toStdString());
    if (!settings.is_object())
        return true;
    const auto origin = settings.find("origin");
    const auto tls = settings.find("tlsIgnore");
    // The rule changes only when the settings hold a string "origin" and a boolean "tlsIgnore";
    // otherwise saving the settings alone counts as success.
    if (origin == settings.end() || !origin->is_string() || tls == settings.end() ||
        !tls->is_boolean())
        return true;
    const std::string key = OriginOf(origin->get<std::string>());
    if (key.empty())
        return true;
    OriginRule rule = originRule(key);
    // Skips the write when the rule already has that value.
    if (rule.tlsIgnore == tls->get<bool>())
        return true;
    rule.tlsIgnore = tls->get<bool>();
    return SetOriginRule(key, rule);
}

std::string AssistantStore::credentialsText() const
{
    const QByteArray sealed = readFile(credentialsPath());
    // With no sealer, an empty file, a file that fails to open or an empty plain text, readers get
    // "{}".
    if (sealed.isEmpty() || !m_sealer)
        return "{}";
    const std::optional<QByteArray> plain = m_sealer->open(sealed);
    if (!plain || plain->isEmpty())
        return "{}";
    return plain->toStdString();
}

QString AssistantStore::GetCredentials() const
{
    nlohmann::json credentials = ParseJsonBounded(credentialsText());
    if (!credentials.is_object())
        return QStringLiteral("{}");
    credentials.erase("password");
    return QString::fromStdString(dumpCompact(credentials));
}

bool AssistantStore::writeCredentials(const nlohmann::json &credentials)
{
    // Refused before sealing or writing anything.
    if (!m_sealer || !m_sealer->usable())
        return fail(credentialsPath(), core::UiText(u"odata_store_no_key"));
    const std::optional<QByteArray> sealed =
        m_sealer->seal(QByteArray::fromStdString(dumpCompact(credentials)));
    if (!sealed)
        return fail(credentialsPath(), core::UiText(u"odata_store_no_key"));
    return write(credentialsPath(), *sealed, true);
}

bool AssistantStore::SetCredentials(const QString &json)
{
    if (json.isEmpty())
        return false;
    nlohmann::json credentials = ParseJsonBounded(json.toStdString());
    if (!credentials.is_object())
        return fail(credentialsPath(), core::UiText(u"odata_store_not_json"));
    const auto given = credentials.find("origin");
    const std::string origin =
        given != credentials.end() && given->is_string() ? OriginOf(given->get<std::string>()) : "";
    if (origin.empty())
        credentials.erase("origin"); // bound at the first request, by the user's answer
    else
        credentials["origin"] = origin;
    return writeCredentials(credentials);
}

bool AssistantStore::ClearCredentials()
{
    return remove(credentialsPath());
}

AssistantStore::CredentialsInfo AssistantStore::credentialsInfo() const
{
    CredentialsInfo info;
    const nlohmann::json credentials = ParseJsonBounded(credentialsText());
    if (!credentials.is_object())
        return info;
    const auto text = [&](const char *name) {
        const auto it = credentials.find(name);
        return it != credentials.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    info.origin = OriginOf(text("origin"));
    info.username = text("username");
    // True only when authmode is "basic" and the password is a non-empty string.
    info.basicWithPassword = text("authmode") == "basic" && !text("password").empty();
    return info;
}

bool AssistantStore::BindCredentials(const std::string &origin)
{
    nlohmann::json credentials = ParseJsonBounded(credentialsText());
    if (!credentials.is_object())
        return fail(credentialsPath(), core::UiText(u"odata_store_not_json"));
    // All other members, the password included, are kept and sealed again with the new origin.
    credentials["origin"] = OriginOf(origin);
    return writeCredentials(credentials);
}

std::string AssistantStore::originRulesText() const
{
    const QByteArray bytes = readFile(originRulesPath());
    return bytes.isEmpty() ? std::string("{}") : bytes.toStdString();
}

OriginRule AssistantStore::originRule(const std::string &origin) const
{
    return OriginRuleIn(originRulesText(), origin);
}

bool AssistantStore::SetOriginRule(const std::string &origin, const OriginRule &rule)
{
    const std::string key = OriginOf(origin);
    if (key.empty())
        return false;
    nlohmann::json rules = ParseJsonBounded(originRulesText());
    if (!rules.is_object())
        rules = nlohmann::json::object();
    // A rule with both switches off is removed instead of stored, so the file lists only origins
    // that allow something.
    if (!rule.tlsIgnore && !rule.plainBasic)
        rules.erase(key);
    else
        rules[key] = {{"plainBasic", rule.plainBasic}, {"tlsIgnore", rule.tlsIgnore}};
    // Written without scrambling, but as a private file.
    return write(originRulesPath(), QByteArray::fromStdString(dumpCompact(rules)), true);
}

} // namespace tovix::odata
