#include "tools/FolderWalk.h"

#include <QDir>
#include <QDirIterator>

namespace tovix::tools {
namespace {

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
        if (!self.isDir() || !self.isReadable() || !self.isExecutable()) {
            m_result.unreadable.append(self.absoluteFilePath());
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
                if (!info.exists()) {
                    m_result.unreadable.append(info.absoluteFilePath());
                    continue;
                }
                if (info.isDir())
                    continue; // never enter a linked folder
            }
            if (info.isDir()) {
                if (!m_options.recursive)
                    continue;
                if (depth >= m_options.maxDepth) {
                    m_result.truncated = true;
                    continue;
                }
                if (!walk(info.filePath(), depth + 1))
                    return false;
                continue;
            }
            if (m_options.accept && !m_options.accept(info))
                continue;
            if (m_result.files.size() >= m_options.maxFiles) {
                m_result.truncated = true;
                return false;
            }
            m_result.files.append(info.absoluteFilePath());
        }
        return true;
    }

private:
    const FolderWalkOptions &m_options;
    FolderWalkResult &m_result;
};

} // namespace

FolderWalkResult WalkFolder(const QString &folder, const FolderWalkOptions &options)
{
    FolderWalkResult result;
    Walker walker(options, result);
    walker.walk(folder, 0);
    return result;
}

std::function<bool(const QFileInfo &)> AcceptExtensions(const QStringList &extensions)
{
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
