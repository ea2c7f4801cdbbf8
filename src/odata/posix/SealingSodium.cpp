// Sealing with libsodium's secretbox under the key the caller holds (Linux).
#include "odata/Sealing.h"

#include <sodium.h>

#include <cstring>

namespace tovix::odata {
namespace {

// open refuses any text that does not begin with these four bytes, before any decryption is tried.
constexpr char kMagic[4] = {'T', 'V', 'X', 'S'};

bool sodiumReady()
{
    // The function-local static runs sodium_init once per process; a failed start is remembered,
    // and seal, open and RandomKey then give nothing.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

SecretSealer::SecretSealer(QByteArray key) : m_key(std::move(key)) {}

bool SecretSealer::usable() const
{
    // Only a key of exactly 32 bytes makes the sealer usable; with an empty or short key, seal and
    // open both return nullopt.
    return m_key.size() == kSealingKeyBytes;
}

SecretSealer::~SecretSealer()
{
    // The key bytes are wiped before the QByteArray frees its memory.
    if (!m_key.isEmpty())
        sodium_memzero(m_key.data(), size_t(m_key.size()));
}

QByteArray SecretSealer::RandomKey()
{
    QByteArray key(kSealingKeyBytes, '\0');
    // An empty key means libsodium could not start; LoadKeyFile treats an empty key as failure.
    if (!sodiumReady())
        return {};
    randombytes_buf(key.data(), size_t(key.size()));
    return key;
}

std::optional<QByteArray> SecretSealer::seal(const QByteArray &plain) const
{
    if (!usable() || !sodiumReady())
        return std::nullopt;
    // The layout is magic, nonce, MAC and ciphertext: 4 + 24 + 16 + n bytes, so a 10-byte text
    // seals to 54 bytes.
    QByteArray out(int(sizeof kMagic) + crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES +
                       plain.size(),
                   '\0');
    auto *bytes = reinterpret_cast<unsigned char *>(out.data());
    memcpy(bytes, kMagic, sizeof kMagic);
    unsigned char *nonce = bytes + sizeof kMagic;
    // A fresh random nonce for each seal means the same text seals differently each time; the
    // nonce is stored in the clear because open needs it.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char *>(plain.constData()),
                          size_t(plain.size()), nonce,
                          reinterpret_cast<const unsigned char *>(m_key.constData()));
    return out;
}

std::optional<QByteArray> SecretSealer::open(const QByteArray &sealed) const
{
    const qsizetype head = qsizetype(sizeof kMagic) + crypto_secretbox_NONCEBYTES;
    // Anything shorter than 44 bytes (magic, nonce and MAC) is refused, because the plain size
    // computed below would otherwise be negative.
    if (!usable() || !sodiumReady() ||
        sealed.size() < head + qsizetype(crypto_secretbox_MACBYTES) ||
        memcmp(sealed.constData(), kMagic, sizeof kMagic) != 0)
        return std::nullopt;
    const auto *bytes = reinterpret_cast<const unsigned char *>(sealed.constData());
    // The plain text is the sealed size minus 44: 54 bytes open to 10.
    QByteArray plain(sealed.size() - head - qsizetype(crypto_secretbox_MACBYTES), '\0');
    // The MAC is checked over everything after the nonce; a wrong key or any changed byte fails
    // here, and open returns nullopt.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(plain.data()), bytes + head,
                                   size_t(sealed.size() - head), bytes + sizeof kMagic,
                                   reinterpret_cast<const unsigned char *>(m_key.constData())) != 0)
        return std::nullopt;
    return plain;
}

} // namespace tovix::odata
