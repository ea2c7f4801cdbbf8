// Copies of a script as it was on disk, taken immediately before the script is written.
//
// The copy is named after the script with a timestamp suffix of the policy (every save,
// once an hour, once a day) and lies beside the script or in its subfolder "backup". An
// existing backup is never overwritten, so the hourly and daily policies keep the file as
// it was before the first save of that hour or day. Removing the old file for
// DeleteBeforeUpdate is not done here: the script writer does that once the new content is
// safely on disk.
//
// The copy is read from the file the save will replace (a link resolved once, never a link
// swapped in since) and written through the program's one file writer, created only.
//
// Failures never stop the save: a missing script folder that cannot be created and a
// backup folder that cannot be created are told through the message sink; a copy that
// cannot be written (a full disk, no permission) is told once per writer, the expected
// misses (no file yet, the backup of this hour already there) are silent.
#pragma once

#include "core/Settings.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

namespace tovix::core {

class ScriptDocument;

struct BackupMessage
{
    enum class Icon { None, Warning };
    QString text;
    QString title; // empty: the application's name
    Icon icon = Icon::None;
};

// ".20240305.140709.bak", ".20240305.14h.bak" or ".20240305.bak" for policies 1, 2 and 3;
// empty for any other policy.
QString backupSuffix(quint32 policy, const QDateTime &localTime);

class BackupWriter
{
public:
    using MessageSink = std::function<void(const BackupMessage &)>;
    using Clock = std::function<QDateTime()>; // local time

    explicit BackupWriter(MessageSink sink = {}, Clock clock = {});

    // Takes the backup of filePath for the settings given. Returns the path of the copy
    // taken, or empty when none was taken.
    QString BackupBeforeSave(const QString &filePath, const BackupSettings &settings) const;

private:
    MessageSink m_sink;
    Clock m_clock;
    std::shared_ptr<bool> m_failureTold = std::make_shared<bool>(false); // shared by copies
};

// The script model's hook: backs up the document's file with the settings of the moment;
// returns the path of the copy taken, or empty.
std::function<QString(const ScriptDocument &)>
makeBackupHook(BackupWriter writer, std::function<BackupSettings()> settings);

} // namespace tovix::core
