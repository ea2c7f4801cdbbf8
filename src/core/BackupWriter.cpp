#include "core/BackupWriter.h"

#include "core/DocumentOpening.h"
#include "core/ScriptDocument.h"
#include "core/UiText.h"
#include "platform/FileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace tovix::core {
namespace {

// A script larger than this is not copied (the editor cannot hold it anyway).
constexpr std::size_t kMaxBackupBytes = std::size_t(2) << 30;

// Makes sure folder exists, creating its last level when needed. Returns the error of the
// failed creation, or an empty error.
std::error_code ensureFolder(const QString &folder)
{
    std::error_code error;
    const std::filesystem::path path(folder.toStdU16String());
    if (std::filesystem::is_directory(path, error))
        return {};
    error.clear();
    std::filesystem::create_directory(path, error);
    if (!error || std::filesystem::is_directory(path))
        return {}; // created, or created meanwhile by someone else
    return error;
}

} // namespace

QString backupSuffix(quint32 policy, const QDateTime &localTime)
{
    const QDate d = localTime.date();
    const QTime t = localTime.time();
    const QString day = QStringLiteral(".%1%2%3")
                            .arg(d.year(), 4, 10, QLatin1Char('0'))
                            .arg(d.month(), 2, 10, QLatin1Char('0'))
                            .arg(d.day(), 2, 10, QLatin1Char('0'));
    switch (policy) {
    case 1:
        return day + QStringLiteral(".%1%2%3.bak")
                         .arg(t.hour(), 2, 10, QLatin1Char('0'))
                         .arg(t.minute(), 2, 10, QLatin1Char('0'))
                         .arg(t.second(), 2, 10, QLatin1Char('0'));
    case 2:
        return day + QStringLiteral(".%1h.bak").arg(t.hour(), 2, 10, QLatin1Char('0'));
    case 3:
        return day + QStringLiteral(".bak");
    default:
        return {};
    }
}

BackupWriter::BackupWriter(MessageSink sink, Clock clock)
    : m_sink(std::move(sink)), m_clock(std::move(clock))
{
    if (!m_clock)
        m_clock = [] { return QDateTime::currentDateTime(); };
}

QString BackupWriter::BackupBeforeSave(const QString &filePath,
                                       const BackupSettings &settings) const
{
    const QDateTime now = m_clock(); // one reading for the whole backup
    const QFileInfo script(filePath);
    const QString scriptFolder = script.absolutePath();

    if (const std::error_code error = ensureFolder(scriptFolder)) {
        if (m_sink) {
            m_sink({UiText(u"failed_to_create_dir") + QDir::toNativeSeparators(scriptFolder) +
                        QLatin1Char('\n') + UiText(u"errormessage") + QLatin1Char(' ') +
                        QString::fromLocal8Bit(error.message()),
                    {},
                    BackupMessage::Icon::None});
        }
        return {};
    }
    if (settings.policy == 0)
        return {};

    const QString backupFolder =
        settings.directory == 2 ? scriptFolder + QStringLiteral("/backup") : scriptFolder;
    if (ensureFolder(backupFolder)) {
        if (m_sink) {
            m_sink({QStringLiteral("Could not create backup directory:\n") +
                        QDir::toNativeSeparators(backupFolder),
                    QStringLiteral("Warning"), BackupMessage::Icon::Warning});
        }
        return {}; // told already: the copy has nowhere to go
    }

    const QString suffix = backupSuffix(settings.policy, now);
    if (suffix.isEmpty())
        return {};
    const QString target = backupFolder + QLatin1Char('/') + script.fileName() + suffix;

    // The file the save will replace: a link is resolved here once, and the copy is read from
    // that very file without following a link put in its place since.
    const std::string source =
        platform::ResolveWriteTarget(QFile::encodeName(filePath).toStdString());
    const platform::FileReadResult old = platform::ReadFileNoFollow(source, kMaxBackupBytes);
    if (old.missing)
        return {}; // nothing to keep yet
    QString reason;
    if (old.ok) {
        // Created only: a backup is never overwritten (an existing one is the policy's).
        platform::FileWriteOptions createOnly;
        createOnly.createOnly = true;
        const platform::FileWriteResult copied = platform::WriteFileSafely(
            QFile::encodeName(target).toStdString(), old.bytes, createOnly);
        if (copied.ok)
            return target;
        if (copied.error == EEXIST)
            return {};
        reason = QString::fromLocal8Bit(copied.reason.c_str());
    } else {
        reason = QString::fromLocal8Bit(old.reason.c_str());
    }
    if (m_sink && !*m_failureTold) {
        *m_failureTold = true;
        m_sink({formatWithString(UiText(u"warning_backup_failed"),
                                 QDir::toNativeSeparators(filePath)) +
                    QLatin1Char('\n') + reason,
                QStringLiteral("Warning"), BackupMessage::Icon::Warning});
    }
    return {};
}

std::function<QString(const ScriptDocument &)>
makeBackupHook(BackupWriter writer, std::function<BackupSettings()> settings)
{
    return [writer = std::move(writer),
            settings = std::move(settings)](const ScriptDocument &document) {
        return writer.BackupBeforeSave(document.filePath(), settings());
    };
}

} // namespace tovix::core
