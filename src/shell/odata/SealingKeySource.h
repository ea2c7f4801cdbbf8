// Where the key sealing the assistant's credentials comes from: the user's keyring
// (Secret Service or KWallet through QtKeychain), asked once on the GUI thread with a
// probe of at most two seconds and then kept for the run; where no keyring answers, the
// 0600 key file "odata_key" in the assistant's local data folder. The setting
// "Tovix Editor.ODataKeyStore" records which one holds the key ("keyring" or "file"), so
// that a key once kept in one place is looked for there again. Workers never ask.
#pragma once

#include <QByteArray>
#include <QString>

namespace tovix::shell {

class ShellSettings;

// The key (32 bytes), or empty when neither place can give one.
QByteArray FetchSealingKey(ShellSettings &settings, const QString &localFolder, int probeMs = 2000);

} // namespace tovix::shell
