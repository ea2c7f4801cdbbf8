#include "odata/Sealing.h"

#include <sodium.h>

#include <QFile>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        struct stat info
        {
        };
        QByteArray key(kSealingKeyBytes + 1, '\0');
        ssize_t got = -1;
        if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
            (info.st_mode & 077) == 0 && info.st_size == kSealingKeyBytes)
            got = ::read(fd, key.data(), size_t(key.size()));
        ::close(fd);
        if (got != kSealingKeyBytes)
            return std::nullopt;
        key.truncate(kSealingKeyBytes);
        return key;
    }
    if (errno != ENOENT || mode != KeyFileMode::CreateIfMissing)
        return std::nullopt;
    QByteArray key = SecretSealer::RandomKey();
    if (key.isEmpty())
        return std::nullopt;
    const int out =
        ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0)
        return std::nullopt;
    const bool written = ::write(out, key.constData(), size_t(key.size())) == key.size();
    const bool closed = ::close(out) == 0;
    if (!written || !closed) {
        ::unlink(native.constData());
        return std::nullopt;
    }
    return key;
}

} // namespace tovix::odata
