// The assistant's stores on real files: cache rules, settings kept byte for byte,
// credentials sealed and without their password for the page, the key file's checks.
#include "TextTable.h"

#include "odata/AssistantStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

using namespace tovix::odata;

namespace {

// Fixture giving each test its own temporary folders and a store built on demand, so a test can
// swap `sealer` and call reopen() to read the same files as a new run would.
class AssistantStoreTest : public ::testing::Test
{
protected:
    tovix::odata::test::RealTextTable texts; // for the failure messages
    // Builds the store on first use from the current folders, scramble key and sealer. After
    // reopen() the next call builds a fresh one, so changes to `sealer` take effect only from that
    // point.
    AssistantStore &store()
    {
        if (!m_store)
            m_store = std::make_unique<AssistantStore>(folders(), scrambleKey(), sealer);
        return *m_store;
    }
    // Both folders sit under the temporary dir, so every test starts with no store files and
    // leaves none behind.
    StoreFolders folders() const { return {m_dir.path() + "/local", m_dir.path() + "/roaming"}; }
    // The same key the `scrambled` helper uses, so bytes this fixture scrambles are the bytes the
    // store expects to read.
    static QByteArray scrambleKey() { return ScrambleKeyFromText(kDefaultScrambleKeyHex); }
    // Drops only the store object. The files stay on disk for the next store() to read.
    void reopen() { m_store.reset(); }
    // Writes straight to disk past the store, creating parent folders. Tests use it to plant
    // damaged content or to turn a file's path into a folder. The ASSERT inside returns only from
    // this helper.
    void writeRaw(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A missing file and an empty one both read as empty bytes.
    static QByteArray readRaw(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // XOR with key byte i % 8, so applying it twice gives back the input. For example, byte 9 uses
    // key[1]. It needs a key of at least eight bytes, which a 16-digit hex text yields.
    static QByteArray scrambled(QByteArray bytes)
    {
        const QByteArray key = scrambleKey();
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = char(bytes[i] ^ key[i % 8]);
        return bytes;
    }

    QTemporaryDir m_dir;
    // Tests replace this, or set it to null, before reopen() to model another key or no key at
    // all.
    std::shared_ptr<const SecretSealer> sealer =
        std::make_shared<SecretSealer>(SecretSealer::RandomKey());
    std::unique_ptr<AssistantStore> m_store;
};

// An array, non-JSON text, and an object with the wrong version and a services array each load as
// the empty versioned object.
TEST_F(AssistantStoreTest, CacheRules)
{
    const QString empty = QStringLiteral(R"({"services":{},"version":1})");
    for (const QByteArray &content : {QByteArray("[1,2]"), QByteArray("not json"),
                                      QByteArray(R"({"services":[],"version":9})")}) {
        // Reopening before the write takes the path from a fresh store. Reopening after it makes
        // LoadCache run in a store that never wrote the file itself.
        reopen();
        writeRaw(store().cachePath(), scrambled(content));
        reopen();
        EXPECT_EQ(store().LoadCache(), empty) << content.constData();
    }
    EXPECT_TRUE(store().UpdateCache("b", R"({"z":1, "a":"\u00e9"})"));
    EXPECT_TRUE(store().UpdateCache("a", "[1]"));
    const QString expected =
        QString::fromUtf8(R"({"services":{"a":[1],"b":{"a":"é","z":1}},"version":1})");
    EXPECT_EQ(store().LoadCache(), expected);
    const QByteArray onDisk = readRaw(store().cachePath());
    EXPECT_FALSE(onDisk.contains("services")) << "the file is scrambled";
    // The file holds exactly the scrambled UTF-8 of the text LoadCache returns.
    EXPECT_EQ(scrambled(onDisk), expected.toUtf8());

    // Refused in turn: malformed JSON, an empty service name, and 1000-deep nesting.
    EXPECT_FALSE(store().UpdateCache("c", "{broken"));
    EXPECT_FALSE(store().UpdateCache("", "1"));
    EXPECT_FALSE(store().UpdateCache("c", QString(1000, '[') + QString(1000, ']')));
    // A byte comparison, so even a rewrite with equal content would show up here.
    EXPECT_EQ(readRaw(store().cachePath()), onDisk) << "a refused update leaves the file";
    reopen();
    EXPECT_EQ(store().LoadCache(), expected) << "read back in a new run";

    // Clearing deletes the file and the next load sees the empty cache. Clearing again with
    // nothing on disk still returns true.
    EXPECT_TRUE(store().ClearCache());
    EXPECT_EQ(store().LoadCache(), empty);
    EXPECT_FALSE(QFile::exists(store().cachePath()));
    EXPECT_TRUE(store().ClearCache()) << "nothing to delete is fine";
}

// Settings text is kept with its spacing. An empty string is refused and leaves the old text.
// Non-JSON is stored but reads back as "{}".
TEST_F(AssistantStoreTest, SettingsKeptByteForByte)
{
    EXPECT_EQ(store().GetSettings(), "{}");
    const QString text =
        QStringLiteral("{ \"origin\" : \"https://sap.example.com\",\n \"tlsIgnore\": false }");
    EXPECT_TRUE(store().SetSettings(text));
    EXPECT_EQ(store().GetSettings(), text);
    EXPECT_EQ(store().settingsText(), text.toStdString());
    // Settings live in the roaming folder.
    EXPECT_TRUE(store().settingsPath().startsWith(folders().roaming));
    EXPECT_FALSE(store().SetSettings(""));
    EXPECT_EQ(store().GetSettings(), text);
    EXPECT_TRUE(store().SetSettings("not json"));
    EXPECT_EQ(store().GetSettings(), "{}") << "stored unchecked, read back as {}";
    // scrambling is not tied to the user: a copied file reads normally
    writeRaw(store().settingsPath(), scrambled("{\"a\":1}"));
    EXPECT_EQ(store().GetSettings(), "{\"a\":1}");
}

// The page's view drops the password and sorts the keys. credentialsText keeps the password. The
// sealed file shows neither the password nor the user name and has owner-only permissions.
TEST_F(AssistantStoreTest, CredentialsSealedAndWithoutPasswordForThePage)
{
    EXPECT_EQ(store().GetCredentials(), "{}");
    const QString secret = QStringLiteral("pa55-w\u00f6rd");
    EXPECT_TRUE(store().SetCredentials(
        QStringLiteral(R"({"username":"anna","password":"%1","authmode":"basic","extra":[1]})")
            .arg(secret)));
    EXPECT_EQ(store().GetCredentials(), R"({"authmode":"basic","extra":[1],"username":"anna"})");
    EXPECT_NE(store().credentialsText().find("pa55"), std::string::npos)
        << "the fetch engine gets it";
    const QByteArray onDisk = readRaw(store().credentialsPath());
    EXPECT_FALSE(onDisk.contains("pa55")) << "sealed on disk";
    EXPECT_FALSE(onDisk.contains("anna"));
    struct stat info
    {
    };
    // 0600 means read and write for the owner only, no access for group or others.
    ASSERT_EQ(stat(QFile::encodeName(store().credentialsPath()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // sealed under another key (another user's, or a lost key): {}
    sealer = std::make_shared<SecretSealer>(SecretSealer::RandomKey());
    // The file was sealed under the old key, so the new store reads "{}" both for the page and for
    // the fetch engine.
    reopen();
    EXPECT_EQ(store().GetCredentials(), "{}");
    EXPECT_EQ(store().credentialsText(), "{}");
    // damaged, not an object, or no key at all
    for (const QByteArray &bytes : {onDisk.left(20), QByteArray("plain text")}) {
        writeRaw(store().credentialsPath(), bytes);
        EXPECT_EQ(store().GetCredentials(), "{}");
    }
    EXPECT_FALSE(store().SetCredentials("[1,2]")) << "only an object can name its origin";
    EXPECT_EQ(store().GetCredentials(), "{}");
    // With no sealer at all, saving fails and nothing is readable.
    sealer = nullptr;
    reopen();
    EXPECT_FALSE(store().SetCredentials(R"({"a":1})"));
    EXPECT_EQ(store().GetCredentials(), "{}");

    // Clearing needs no sealer. It removes the file and succeeds again when there is nothing to
    // remove.
    EXPECT_TRUE(store().ClearCredentials());
    EXPECT_FALSE(QFile::exists(store().credentialsPath()));
    EXPECT_TRUE(store().ClearCredentials());
    EXPECT_FALSE(store().SetCredentials(""));
}

// The saved origin is lowercased, its path is dropped and the default port 443 is added.
// BindCredentials then moves the binding to an http origin, keeping its non-default port 8000 and
// the password.
TEST_F(AssistantStoreTest, CredentialsKeepTheOriginTheyWereSavedFor)
{
    ASSERT_TRUE(store().SetCredentials(
        R"({"authmode":"basic","username":"anna","password":"pw","origin":"HTTPS://Sap.Example.com/sap/opu"})"));
    EXPECT_EQ(store().GetCredentials(),
              R"({"authmode":"basic","origin":"https://sap.example.com:443","username":"anna"})");
    AssistantStore::CredentialsInfo info = store().credentialsInfo();
    EXPECT_EQ(info.origin, "https://sap.example.com:443");
    EXPECT_EQ(info.username, "anna");
    EXPECT_TRUE(info.basicWithPassword);
    ASSERT_TRUE(store().BindCredentials("http://10.0.0.5:8000/x"));
    EXPECT_EQ(store().credentialsInfo().origin, "http://10.0.0.5:8000");
    EXPECT_NE(store().credentialsText().find("\"password\":\"pw\""), std::string::npos)
        << "moving keeps the password";
    // no origin, or one that is not an http(s) address: bound to none
    for (const char *origin : {"", ",\"origin\":\"ftp://x\"", ",\"origin\":7"}) {
        ASSERT_TRUE(store().SetCredentials(
            QString(R"({"authmode":"basic","username":"b","password":"p"%1})").arg(origin)));
        EXPECT_EQ(store().credentialsInfo().origin, "") << origin;
    }
    // Without a password, basicWithPassword is false even in basic mode.
    ASSERT_TRUE(store().SetCredentials(R"({"authmode":"basic","username":"b"})"));
    EXPECT_FALSE(store().credentialsInfo().basicWithPassword);
}

// SetSettings records tlsIgnore under the normalised origin named in the same settings and leaves
// other origins alone.
TEST_F(AssistantStoreTest, RulesKeptPerOrigin)
{
    EXPECT_EQ(store().originRulesText(), "{}");
    // the page's switch is kept for the origin its settings name beside it
    ASSERT_TRUE(
        store().SetSettings(R"({"origin":"https://Dev.example:8443/sap","tlsIgnore":true})"));
    EXPECT_TRUE(store().originRule("https://dev.example:8443").tlsIgnore);
    EXPECT_FALSE(store().originRule("https://prod.example:443").tlsIgnore);
    ASSERT_TRUE(store().SetSettings(R"({"origin":"https://prod.example","tlsIgnore":false})"));
    EXPECT_TRUE(store().originRule("https://dev.example:8443").tlsIgnore) << "untouched";
    // The pair's first member goes to tlsIgnore and the second to plainBasic, as the final text
    // shows.
    ASSERT_TRUE(store().SetOriginRule("http://legacy.example", {false, true}));
    EXPECT_TRUE(store().originRule("http://legacy.example:80").plainBasic);
    EXPECT_FALSE(store().SetOriginRule("not a url", {true, true}));
    // Switching dev back to false removes its entry. Prod, saved with false, never got one. Only
    // origins with a switch on are kept.
    ASSERT_TRUE(store().SetSettings(R"({"origin":"https://dev.example:8443","tlsIgnore":false})"));
    EXPECT_EQ(store().originRulesText(),
              R"({"http://legacy.example:80":{"plainBasic":true,"tlsIgnore":false}})");
    struct stat info
    {
    };
    // The rules file, like the credentials file, is owner-only.
    ASSERT_EQ(stat(QFile::encodeName(store().originRulesPath()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// Each failing write or delete leaves one message naming its file. takeLastError empties it.
TEST_F(AssistantStoreTest, EveryFailureToStoreLeavesAMessageNamingTheFile)
{
    EXPECT_TRUE(store().takeLastError().isEmpty());
    // each file's place taken by a folder that is not empty: no write or delete can succeed
    for (const QString &path : {store().cachePath(), store().settingsPath(),
                                store().credentialsPath(), store().originRulesPath()})
        writeRaw(path + "/blocker", "x");
    // Each case pairs a call that must fail with the file its message must name. Even the not-JSON
    // cache update reports the cache path.
    const struct
    {
        const char *what;
        std::function<bool()> call;
        QString path;
    } cases[] = {
        {"UpdateCache", [&] { return store().UpdateCache("k", "1"); }, store().cachePath()},
        {"UpdateCache not JSON", [&] { return store().UpdateCache("k", "{"); },
         store().cachePath()},
        {"ClearCache", [&] { return store().ClearCache(); }, store().cachePath()},
        {"SetSettings", [&] { return store().SetSettings("{}"); }, store().settingsPath()},
        {"SetCredentials", [&] { return store().SetCredentials(R"({"authmode":"basic"})"); },
         store().credentialsPath()},
        {"ClearCredentials", [&] { return store().ClearCredentials(); }, store().credentialsPath()},
        {"SetOriginRule",
         [&] {
             return store().SetOriginRule("https://a.example", {true, false});
         },
         store().originRulesPath()},
    };
    // A second takeLastError right after the first must be empty, so every message is returned
    // only once.
    for (const auto &c : cases) {
        EXPECT_FALSE(c.call()) << c.what;
        const QString message = store().takeLastError();
        EXPECT_TRUE(message.contains(c.path)) << c.what << ": " << message.toStdString();
        EXPECT_TRUE(store().takeLastError().isEmpty()) << "taken once";
    }
    // A store without a sealer also reports a failed credentials save against the credentials
    // path.
    sealer = nullptr;
    reopen();
    EXPECT_FALSE(store().SetCredentials(R"({"authmode":"basic"})"));
    EXPECT_TRUE(store().takeLastError().contains(store().credentialsPath()));
}

// A created key has kSealingKeyBytes bytes and mode 0600, and later loads return it unchanged.
// Loose permissions, wrong length and symlinks are refused.
TEST_F(AssistantStoreTest, KeyFileMadePrivateAndCheckedOnRead)
{
    const QString path = m_dir.path() + "/odata_key";
    EXPECT_FALSE(LoadKeyFile(path, KeyFileMode::ReadOnly)) << "read-only never creates";
    const auto made = LoadKeyFile(path, KeyFileMode::CreateIfMissing);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->size(), kSealingKeyBytes);
    struct stat info
    {
    };
    ASSERT_EQ(stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(LoadKeyFile(path, KeyFileMode::ReadOnly), made);
    EXPECT_EQ(LoadKeyFile(path, KeyFileMode::CreateIfMissing), made) << "kept, not replaced";

    // 0644 lets others read the key, and read-only loading then refuses it.
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0644), 0);
    EXPECT_FALSE(LoadKeyFile(path, KeyFileMode::ReadOnly)) << "readable by others: refused";
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0600), 0);
    writeRaw(path, "short");
    EXPECT_FALSE(LoadKeyFile(path, KeyFileMode::CreateIfMissing))
        << "a damaged key is not replaced";
    // The link points at a valid 0600 key, yet loading through it is refused.
    const QString link = m_dir.path() + "/link_key";
    ASSERT_TRUE(QFile::link(path, link));
    EXPECT_FALSE(LoadKeyFile(link, KeyFileMode::ReadOnly)) << "a symlink is refused";
}

// Sixteen hex digits decode to the key. Text that is not valid hex, such as "xyz" or a "g" in the
// last place, falls back to the default key.
TEST(ScrambleKey, FromTheSetting)
{
    EXPECT_EQ(ScrambleKeyFromText("0102030405060708"), QByteArray::fromHex("0102030405060708"));
    EXPECT_EQ(ScrambleKeyFromText("xyz"), QByteArray::fromHex(kDefaultScrambleKeyHex));
    EXPECT_EQ(ScrambleKeyFromText("010203040506070g"), QByteArray::fromHex(kDefaultScrambleKeyHex));
}

} // namespace
