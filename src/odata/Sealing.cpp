#include "odata/Sealing.h"

#include "platform/OwnFiles.h"

#include <sodium.h>

#include <QFile>

#include <string_view>

namespace tovix::odata {
namespace {

constexpr char kMagic[4] = {'T', 'V', 'X', 'S'};

bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

SecretSealer::SecretSealer(QByteArray key) : m_key(std::move(key)) {}

SecretSealer::~SecretSealer()
{
    if (!m_key.isEmpty())
        sodium_memzero(m_key.data(), size_t(m_key.size()));
}

QByteArray SecretSealer::RandomKey()
{
    QByteArray key(kSealingKeyBytes, '\0');
    if (!sodiumReady())
        return {};
    randombytes_buf(key.data(), size_t(key.size()));
    return key;
}

std::optional<QByteArray> SecretSealer::seal(const QByteArray &plain) const
{
    if (!usable() || !sodiumReady())
        return std::nullopt;
    QByteArray out(int(sizeof kMagic) + crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES +
                       plain.size(),
                   '\0');
    auto *bytes = reinterpret_cast<unsigned char *>(out.data());
    memcpy(bytes, kMagic, sizeof kMagic);
    unsigned char *nonce = bytes + sizeof kMagic;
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
    if (!usable() || !sodiumReady() ||
        sealed.size() < head + qsizetype(crypto_secretbox_MACBYTES) ||
        memcmp(sealed.constData(), kMagic, sizeof kMagic) != 0)
        return std::nullopt;
    const auto *bytes = reinterpret_cast<const unsigned char *>(sealed.constData());
    QByteArray plain(sealed.size() - head - qsizetype(crypto_secretbox_MACBYTES), '\0');
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(plain.data()), bytes + head,
                                   size_t(sealed.size() - head), bytes + sizeof kMagic,
                                   reinterpret_cast<const unsigned char *>(m_key.constData())) != 0)
        return std::nullopt;
    return plain;
}

std::optional<QByteArray> LoadKeyFile(const QString &path, KeyFileMode mode)
{
    const std::string native = QFile::encodeName(path).toStdString();
    // The key file is taken only as the user's own private regular file, never through a
    // link, and only when it has exactly the key's length.
    const platform::OwnFile file = platform::ReadOwnFile(
        native, platform::kOwnFileNoLinks | platform::kOwnFilePrivate, kSealingKeyBytes);
    if (file.status == platform::OwnFileStatus::Read) {
        if (file.bytes.size() != std::size_t(kSealingKeyBytes))
            return std::nullopt;
        return QByteArray::fromStdString(file.bytes);
    }
    if (file.status != platform::OwnFileStatus::Missing || mode != KeyFileMode::CreateIfMissing)
        return std::nullopt;
    QByteArray key = SecretSealer::RandomKey();
    if (key.isEmpty() ||
        !platform::CreatePrivateFile(native, std::string_view(key.constData(), std::size_t(key.size()))))
        return std::nullopt;
    return key;
}

} // namespace tovix::odata
