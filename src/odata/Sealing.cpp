#include "odata/Sealing.h"

#include "platform/OwnFiles.h"

#include <QFile>

#include <string_view>

namespace tovix::odata {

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
    if (key.isEmpty() || !platform::CreatePrivateFile(
                             native, std::string_view(key.constData(), std::size_t(key.size()))))
        return std::nullopt;
    return key;
}

} // namespace tovix::odata
