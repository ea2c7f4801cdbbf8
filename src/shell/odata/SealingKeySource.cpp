/*
 * Gets the 32-byte sealing key from the keyring or from a key file, and remembers in a setting
 * which one worked. Each keyring call runs in a local event loop bounded by the probe time. An
 * entry is created only on a first run, when no store is recorded yet.
 */
#include "shell/odata/SealingKeySource.h"

#include "core/Settings.h"
#include "odata/Sealing.h"
#include "shell/base/ShellSettings.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>
#include <QTimer>

namespace tovix::shell {
namespace {

const QString kService = QStringLiteral("tovix-editor");
const QString kEntry = QStringLiteral("odata-sealing-key");

// Runs a keychain job with a time limit; false when it did not finish in time.
bool runJob(QKeychain::Job &job, int probeMs)
{
    // The signal is connected before start() because a job may finish during start() itself; that
    // case skips exec().
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    // Parented to the loop, so the timeout is dropped together with the loop when this function
    // returns.
    QTimer::singleShot(probeMs, &loop, &QEventLoop::quit);
    // Auto-delete is off so the job's error and data can still be read after it finishes.
    job.setAutoDelete(false);
    job.start();
    if (!finished)
        loop.exec();
    return finished;
}

QByteArray fromKeyring(bool create, int probeMs)
{
    auto *read = new QKeychain::ReadPasswordJob(kService);
    read->setKey(kEntry);
    const bool answered = runJob(*read, probeMs);
    QByteArray key;
    if (answered && read->error() == QKeychain::NoError)
        key = read->binaryData();
    const bool missing = answered && read->error() == QKeychain::EntryNotFound;
    // A job that did not answer in time may still finish later: it deletes itself then.
    if (answered)
        delete read;
    else
        read->setAutoDelete(true);
    // A key of the wrong length is treated as absent, not used.
    if (key.size() == odata::kSealingKeyBytes)
        return key;
    // A new entry is written only when the keyring answered "not found" and creation is allowed. A
    // keyring that timed out or failed gets no new key.
    if (!missing || !create)
        return {};
    key = odata::SecretSealer::RandomKey();
    auto *write = new QKeychain::WritePasswordJob(kService);
    write->setKey(kEntry);
    write->setBinaryData(key);
    const bool finished = runJob(*write, probeMs);
    const bool written = finished && write->error() == QKeychain::NoError;
    if (finished)
        delete write;
    else
        write->setAutoDelete(true);
    return written ? key : QByteArray();
}

} // namespace

QByteArray FetchSealingKey(ShellSettings &settings, const QString &localFolder, int probeMs)
{
    const QString store = settings.text(core::setting::kODataKeyStore);
    const QString keyFile = localFolder + QStringLiteral("/odata_key");
    // Recorded "file" skips the keyring. An empty record tries it with creation and records
    // "keyring" on success. Any other value tries it without creation.
    if (store != QStringLiteral("file")) {
        const QByteArray key = fromKeyring(store.isEmpty(), probeMs);
        if (!key.isEmpty()) {
            if (store.isEmpty())
                settings.writeText(core::setting::kODataKeyStore, QStringLiteral("keyring"));
            return key;
        }
        if (store == QStringLiteral("keyring"))
            return {}; // the keyring holds the key but does not answer now
    }
    const auto key = odata::LoadKeyFile(keyFile, odata::KeyFileMode::CreateIfMissing);
    if (!key)
        return {};
    // Only a first run records the file, so a later keyring answer does not move the key.
    if (store.isEmpty())
        settings.writeText(core::setting::kODataKeyStore, QStringLiteral("file"));
    return *key;
}

} // namespace tovix::shell
