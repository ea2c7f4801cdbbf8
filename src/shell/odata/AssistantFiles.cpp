/*
 * Finds the assistant page's folder and start page. It compares each of the page's three files
 * with a digest compiled into the build and returns the first that differs, so its path can be
 * named in the failure message.
 */
#include "shell/odata/AssistantFiles.h"

#include "shell/odata/AssistantDigests.h"

#include "core/Resources.h"
#include "core/UiText.h"

#include <QCryptographicHash>
#include <QFile>

namespace tovix::shell {

QString AssistantFolder()
{
    // A folder named by TOVIX_ASSISTANT_DIR comes first (a page under development, tests);
    // its files still have to pass the digest check before the page gets the host object.
    const QString own = qEnvironmentVariable("TOVIX_ASSISTANT_DIR");
    if (!own.isEmpty())
        return own;
    return core::ResourcePath(QStringLiteral("assistant"));
}

QUrl AssistantStartPage()
{
    const QString folder = AssistantFolder();
    // An empty folder gives an empty, invalid QUrl rather than a path under the root.
    return folder.isEmpty() ? QUrl() : QUrl::fromLocalFile(folder + QStringLiteral("/index.html"));
}

std::optional<QString> FirstChangedAssistantFile(const QString &folder)
{
    const struct
    {
        const char *name;
        const char *digest;
    } files[] = {
        {"index.html", TOVIX_DIGEST_INDEX_HTML},
        {"editorhost.js", TOVIX_DIGEST_EDITORHOST_JS},
        {"nodata.js", TOVIX_DIGEST_NODATA_JS},
    };
    for (const auto &f : files) {
        // Backslashes become forward slashes, including any that come from the folder itself.
        const QString path = QString(folder + QLatin1Char('/') + QLatin1String(f.name))
                                 .replace(QLatin1Char('\\'), QLatin1Char('/'));
        QByteArray digest;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            QCryptographicHash hash(QCryptographicHash::Sha256);
            // A file that cannot be opened or read keeps an empty digest and is compared as it is.
            if (hash.addData(&file))
                digest = hash.result().toHex().toUpper();
        }
        // Both sides are upper-cased, so the case of the built-in hex digits does not matter.
        if (digest != QByteArray(f.digest).toUpper())
            return path;
    }
    return std::nullopt;
}

QString AssistantFileChangedMessage(const QString &path)
{
    return core::UiText(u"odata_hash_fail")
        .replace(QStringLiteral("{path}"), path)
        .replace(QStringLiteral("{version}"), EditorVersion());
}

QString EditorVersion()
{
    return QStringLiteral(TOVIX_EDITOR_VERSION);
}

} // namespace tovix::shell
