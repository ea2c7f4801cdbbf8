// Recovery copies: the file as found in the recovery folder, and the same description with
// the text's length and checksum made to fit, so that the reading goes past those checks.
#include "FuzzSupport.h"

#include "core/RecoveryStore.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>

using namespace tovix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = fuzz::byteArrayOf(data, size);
    core::RecoveryStore::Decode(bytes);

    // The input as description line + text, with a fitting length and checksum.
    const qsizetype lineEnd = bytes.indexOf('\n');
    const QByteArray line = lineEnd < 0 ? bytes : bytes.left(lineEnd);
    const QByteArray text = lineEnd < 0 ? QByteArray() : bytes.mid(lineEnd + 1);
    const QJsonDocument description = QJsonDocument::fromJson(line);
    if (!description.isObject())
        return 0;
    QJsonObject meta = description.object();
    meta.insert(QStringLiteral("textBytes"), qint64(text.size()));
    meta.insert(QStringLiteral("textHash"),
                QString::fromLatin1(
                    QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex()));
    QByteArray fitted = "TOVIXREC 1\n";
    fitted += QJsonDocument(meta).toJson(QJsonDocument::Compact);
    fitted += '\n';
    fitted += text;
    const auto entry = core::RecoveryStore::Decode(fitted);
    if (entry) {
        // What was read must write back to a copy that reads the same.
        const auto again = core::RecoveryStore::Decode(core::RecoveryStore::Encode(*entry));
        if (!again || again->text != entry->text || again->id != entry->id)
            __builtin_trap();
    }
    return 0;
}
