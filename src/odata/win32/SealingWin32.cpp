// Sealing with the data protection API for the current user (Windows): the system keeps the
// key, so the key handed to the sealer is not used.
#include "odata/Sealing.h"

#include "platform/DataProtection.h"

#include <QRandomGenerator>

#include <cstring>
#include <vector>

namespace tovix::odata {
namespace {

// This four-byte header goes in front of the protection blob, so open can tell a sealed text from
// anything else.
constexpr char kMagic[4] = {'T', 'V', 'X', 'D'};
// This text is handed to protectForUser with every blob.
constexpr char16_t kDescription[] = u"Tovix Script Editor credentials";

} // namespace

SecretSealer::SecretSealer(QByteArray key) : m_key(std::move(key)) {}

bool SecretSealer::usable() const
{
    // Usability depends only on the platform's data protection, not on m_key, so a sealer built
    // with an empty key still works.
    return platform::dataProtectionAvailable();
}

SecretSealer::~SecretSealer()
{
    // The unused key is still cleared before its memory is freed.
    if (!m_key.isEmpty())
        std::memset(m_key.data(), 0, size_t(m_key.size()));
}

QByteArray SecretSealer::RandomKey()
{
    QByteArray key(kSealingKeyBytes, '\0');
    // Fills the 32 bytes as eight 32-bit words taken from the system generator.
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(key.data()),
                                         reinterpret_cast<quint32 *>(key.data() + key.size()));
    return key;
}

std::optional<QByteArray> SecretSealer::seal(const QByteArray &plain) const
{
    if (!usable())
        return std::nullopt;
    const std::vector<std::uint8_t> bytes(plain.begin(), plain.end());
    const auto blob = platform::protectForUser(bytes, kDescription);
    if (!blob)
        return std::nullopt;
    QByteArray out(kMagic, int(sizeof kMagic));
    out.append(reinterpret_cast<const char *>(blob->data()), qsizetype(blob->size()));
    return out;
}

std::optional<QByteArray> SecretSealer::open(const QByteArray &sealed) const
{
    // The text needs at least one byte after the four-byte header; a header alone is refused.
    if (!usable() || sealed.size() <= qsizetype(sizeof kMagic) ||
        std::memcmp(sealed.constData(), kMagic, sizeof kMagic) != 0)
        return std::nullopt;
    // The header is dropped, and only the blob is handed back to the platform.
    const std::vector<std::uint8_t> blob(sealed.begin() + qsizetype(sizeof kMagic), sealed.end());
    const auto plain = platform::unprotectForUser(blob);
    if (!plain)
        return std::nullopt;
    return QByteArray(reinterpret_cast<const char *>(plain->data()), qsizetype(plain->size()));
}

} // namespace tovix::odata
