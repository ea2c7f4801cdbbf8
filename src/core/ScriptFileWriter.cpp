/*
 * Adapts the platform file writer to Qt types. The path goes out in the file system's encoding and
 * the bytes as a view over the array, and the result's target comes back decoded the same way.
 * writeScriptFileSafely changes only replaceAttributes in the default options, setting it from
 * deleteBeforeUpdate.
 */
#include "core/ScriptFileWriter.h"

#include "core/DocumentOpening.h"
#include "core/UiText.h"

#include <QDir>
#include <QFile>

namespace tovix::core {

ScriptWriteResult writeFileSafely(const QString &path, const QByteArray &bytes,
                                  const platform::FileWriteOptions &options)
{
    const platform::FileWriteResult written = platform::WriteFileSafely(
        QFile::encodeName(path).toStdString(),
        std::string_view(bytes.constData(), size_t(bytes.size())), options);
    ScriptWriteResult result;
    result.ok = written.ok;
    result.error = written.error;
    result.target = QFile::decodeName(QByteArray::fromStdString(written.target));
    if (!written.ok) {
        // Reason and errorText are filled only on failure: the reason arrives in the local 8-bit
        // encoding and goes on its own line under the formatted not-saved text with the path in
        // native separators.
        result.reason = QString::fromLocal8Bit(written.reason.c_str());
        result.errorText =
            formatWithString(UiText(u"error_file_not_saved"), QDir::toNativeSeparators(path)) +
            QLatin1Char('\n') + result.reason;
    }
    return result;
}

ScriptWriteResult writeScriptFileSafely(const QString &path, const QByteArray &bytes,
                                        bool deleteBeforeUpdate)
{
    platform::FileWriteOptions options;
    options.replaceAttributes = deleteBeforeUpdate;
    return writeFileSafely(path, bytes, options);
}

} // namespace tovix::core
