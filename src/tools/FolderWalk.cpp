/*
 * Walks a folder with one Walker that appends files it takes, and entries it skips with their
 * reasons, to a single FolderWalkResult shared by every recursive call. Each level first checks
 * that the folder can be listed, then goes through its entries and walks each subfolder at the
 * point it is met. Last, it reports entries the Qt listing could not show. The reason texts come
 * from the text table, with English fallbacks. walk returns false to unwind every level at once
 * when the stop test fires or the file bound is hit.
 */
#include "tools/FolderWalk.h"

#include "core/FileReading.h"
#include "core/UiText.h"
#include "platform/FolderNames.h"

#include <QDir>
#include <QDirIterator>

namespace tovix::tools {
namespace {

// The text table's text, or the English one where none is loaded (the command line).
QString tableText(QStringView key, const char *english)
{
    const QString text = core::UiText(key);
    // When the lookup gives back the key itself, no text was found and the English text is used.
    return text == key ? QString::fromUtf8(english) : text;
}

class Walker
{
public:
    Walker(const FolderWalkOptions &options, FolderWalkResult &result)
        : m_options(options), m_result(result)
    {}

    // False when the walk must end (stop, file bound).
    bool walk(const QString &folder, int depth)
    {
        const QFileInfo self(folder);
        // A folder needs read and search permission to be listed. Failing either, it becomes one
        // skipped row and the caller's walk goes on (true), so one unreadable subfolder never ends
        // the walk.
        if (!self.isDir() || !self.isReadable() || !self.isExecutable()) {
            skip(self, FolderNotListedText());
            return true;
        }
        QDirIterator it(folder,
                        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        while (it.hasNext()) {
            if (m_options.stopRequested && m_options.stopRequested()) {
                m_result.stopped = true;
                return false;
            }
            it.next();
            const QFileInfo info = it.fileInfo();
            if (info.isSymLink()) {
                // exists() follows the link, so false here means a dangling link. A link to a
                // folder is passed over silently, while a link to a file goes on to the file tests
                // below.
                if (!info.exists()) {
                    skip(info, LinkLeadsNowhereText());
                    continue;
                }
                if (info.isDir())
                    continue; // never enter a linked folder
            }
            if (info.isDir()) {
                if (!m_options.recursive)
                    continue;
                // The start folder is depth 0, so with maxDepth 64 a folder at depth 63 still
                // enters its subfolders (depth 64), and one at 64 does not. Reaching the bound
                // only marks the result truncated; the walk continues.
                if (depth >= m_options.maxDepth) {
                    m_result.truncated = true;
                    continue;
                }
                if (!walk(info.filePath(), depth + 1))
                    return false;
                continue;
            }
            // accept runs before the regular-file test, so a pipe named "x.txt" is reported when
            // "txt" is wanted, and a pipe of any other name is passed over without a row.
            if (m_options.accept && !m_options.accept(info))
                continue;
            if (!info.isFile()) {
                skip(info, NotRegularFileText());
                continue;
            }
            // The bound is tested before appending, so at most maxFiles paths are kept. truncated
            // is set only when one more acceptable file turns up, and the whole walk then ends.
            if (m_result.files.size() >= m_options.maxFiles) {
                m_result.truncated = true;
                return false;
            }
            m_result.files.append(info.absoluteFilePath());
        }
        // The listing above never shows a name that is not valid UTF-8: such entries are
        // reported (with the name as far as it decodes) when they are ones the walk would take.
        for (const platform::RawFolderEntry &raw :
             platform::UndecodableEntries(core::NativePath(folder))) {
            const QFileInfo shown(QDir(folder).filePath(QString::fromUtf8(raw.name)));
            // The same filters as the listing: an undecodable folder is reported only in a
            // recursive walk, and a file only when accept takes its name as far as it decodes.
            if (raw.folder ? !m_options.recursive : m_options.accept && !m_options.accept(shown))
                continue;
            skip(shown, NameNotDecodableText());
        }
        return true;
    }

private:
    void skip(const QFileInfo &info, const QString &reason)
    {
        m_result.skipped.append({info.absoluteFilePath(), reason});
    }

    const FolderWalkOptions &m_options;
    FolderWalkResult &m_result;
};

} // namespace

// walk's own return value is not needed here, because stopped and truncated in the result already
// tell why it ended.
FolderWalkResult WalkFolder(const QString &folder, const FolderWalkOptions &options)
{
    FolderWalkResult result;
    Walker walker(options, result);
    walker.walk(folder, 0);
    return result;
}

QString FolderNotListedText()
{
    return tableText(u"foldernotlisted", "The folder cannot be read.");
}

QString LinkLeadsNowhereText()
{
    return tableText(u"linkleadsnowhere", "The link leads nowhere.");
}

QString NameNotDecodableText()
{
    return tableText(u"namenotdecodable",
                     "The name is not valid in the file name encoding (UTF-8).");
}

QString NotRegularFileText()
{
    return core::FileReadReason({platform::FileReadStatus::NotRegular});
}

std::function<bool(const QFileInfo &)> AcceptExtensions(const QStringList &extensions)
{
    // extensions is captured by value, so the test outlives the caller's list. "a.tar.gz" gives
    // "gz", ".txt" gives "txt", a name without a dot is refused, and a name ending in a dot gives
    // an empty extension.
    return [extensions](const QFileInfo &info) {
        const QString name = info.fileName();
        const qsizetype dot = name.lastIndexOf(u'.');
        if (dot < 0)
            return false;
        const QStringView extension = QStringView(name).mid(dot + 1);
        for (const QString &e : extensions) {
            if (extension.compare(e, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    };
}

} // namespace tovix::tools
