// Sealing the assistant's stored credentials so that only this user can read them.
//
// Linux (posix/SealingSodium.cpp): a sealed text is "TVXS" (4 bytes), a random 24-byte nonce
// and the libsodium secretbox of the text (XSalsa20-Poly1305) under a 32-byte key. The key
// lives in the user's keyring (fetched once by the editor on its GUI thread) or, where no
// keyring answers, in a key file of mode 0600 that only its owner may read. Key bytes are
// never logged.
// Windows (win32/SealingWin32.cpp): a sealed text is "TVXD" (4 bytes) and the data protection
// API's blob for the current user (platform/DataProtection.h); the key is not used, so no
// keyring and no key file are needed there.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tovix::odata {

inline constexpr int kSealingKeyBytes = 32;

class SecretSealer
{
public:
    // key must hold kSealingKeyBytes bytes (Linux); otherwise every seal and open fails.
    explicit SecretSealer(QByteArray key);
    ~SecretSealer();

    bool usable() const;
    std::optional<QByteArray> seal(const QByteArray &plain) const;
    // nullopt for a text sealed under another key, damaged or not sealed at all.
    std::optional<QByteArray> open(const QByteArray &sealed) const;

    static QByteArray RandomKey();

private:
    QByteArray m_key;
};

enum class KeyFileMode { ReadOnly, CreateIfMissing };

// The key held in the key file at path. A file that is not a regular file of this user
// with no access for group and others, or not exactly 32 bytes, is refused (nullopt);
// with CreateIfMissing a missing file is made with a new random key (mode 0600).
std::optional<QByteArray> LoadKeyFile(const QString &path, KeyFileMode mode);

} // namespace tovix::odata
