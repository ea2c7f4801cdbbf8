#include "odata/AssistantStore.h"

#include "core/ScriptFileWriter.h"
#include "odata/JsonText.h"
#include "platform/OwnFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <limits>

namespace tovix::odata {
namespace {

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
    platform::OwnFile file = platform::ReadOwnFile(QFile::encodeName(path).toStdString(), 0,
                                                   std::numeric_limits<std::size_t>::max());
    if (file.status != platform::OwnFileStatus::Read)
        return {};
    return QByteArray::fromStdString(file.bytes);
}

bool writeFile(const QString &path, const QByteArray &bytes, bool privateFile)
{
    makeFolder(QFileInfo(path).absolutePath());
    platform::FileWriteOptions options;
    options.privateFile = privateFile;
    options.replaceAttributes = privateFile; // 0600 whatever the old file had
    return core::writeFileSafely(path, bytes, options).ok;
}

bool removeFile(const QString &path)
{
    return !QFileInfo::exists(path) || QFile::remove(path);
}

std::string dumpCompact(const nlohmann::json &value)
{
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace

StoreFolders DefaultStoreFolders()
{
    return {xdgFolder("XDG_DATA_HOME", ".local/share"), xdgFolder("XDG_CONFIG_HOME", ".config")};
}

QByteArray ScrambleKeyFromText(const QString &hex)
{
    const QByteArray fallback = QByteArray::fromHex(kDefaultScrambleKeyHex);
    if (hex.size() != 16)
        return fallback;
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

void AssistantStore::loadCacheOnce()
{
    if (m_cache)
        return;
    const QByteArray bytes = scramble(readFile(cachePath()), m_scrambleKey);
    nlohmann::json cache;
    if (!bytes.isEmpty())
        cache = ParseJsonBounded(std::string_view(bytes.constData(), size_t(bytes.size())));
    if (!cache.is_object())
        cache = nlohmann::json::object();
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
    const nlohmann::json entry = ParseJsonBounded(entryJson.toStdString());
    if (entry.is_discarded())
        return false;
    loadCacheOnce();
    (*m_cache)["services"][key.toStdString()] = entry;
    const std::string text = dumpCompact(*m_cache);
    return writeFile(cachePath(), scramble(QByteArray::fromStdString(text), m_scrambleKey), false);
}

bool AssistantStore::ClearCache()
{
    m_cache = nlohmann::json{{"services", nlohmann::json::object()}, {"version", 1}};
    return removeFile(cachePath());
}

QString AssistantStore::GetSettings() const
{
    return QString::fromStdString(settingsText());
}

std::string AssistantStore::settingsText() const
{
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
    return writeFile(settingsPath(), scramble(bytes, m_scrambleKey), false);
}

std::string AssistantStore::credentialsText() const
{
    const QByteArray sealed = readFile(credentialsPath());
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

bool AssistantStore::SetCredentials(const QString &json)
{
    const QByteArray bytes = json.toUtf8();
    if (bytes.isEmpty() || !m_sealer)
        return false;
    const std::optional<QByteArray> sealed = m_sealer->seal(bytes);
    if (!sealed)
        return false;
    return writeFile(credentialsPath(), *sealed, true);
}

bool AssistantStore::ClearCredentials()
{
    return removeFile(credentialsPath());
}

} // namespace tovix::odata
