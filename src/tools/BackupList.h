// The backup list of the compare window and the command line of the configured compare
// program.
//
// Backups are the "*.bak" files beside the script (or in its subfolder "backup") whose name
// begins with the script's file name (case-sensitive). Each row shows the size text, the time
// text read from the name and the name in lower case; the rows are kept oldest first. A row
// also keeps the backup's real path: names on disk keep their letter case here, so the path
// that is opened or compared is the file as it is named, not its lower-cased name.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tovix::tools {

enum class BackupFolder { Beside = 1, Subfolder = 2 };

struct BackupRow
{
    QString sizeText; // "1023 bytes", "4 KB", "1 MB"; empty when the size cannot be read
    QString timeText; // "05.03.2024 14:07"
    QString name;     // lower case
    QString path;     // the backup as named on disk
};

// "05.03.2024 14:07" from a lower-cased backup name such as "a.txt.20240305.140709.bak".
QString BackupTimeText(const QString &lowerName);
// "%d bytes", "%d KB" or "%d MB".
QString BackupSizeText(qint64 bytes);
// The key the "created" column sorts by (year, month, day, hour, minute), as text.
QString BackupTimeSortKey(const QString &timeText);
// The leading integer of a text (the size column's sort key); 0 when none.
qint64 LeadingInteger(const QString &text);

// The backups of the script, oldest first; empty without a script.
std::vector<BackupRow> ListBackups(const QString &scriptPath, BackupFolder folder);

// The command that starts the configured compare program: the setting starts with the
// program's path in double quotes; the rest is split into arguments (quotes group, never a
// shell), and in each argument "%1" and "%2" are replaced by the two paths, each staying one
// argument. nullopt when the setting does not start with a quoted path.
struct CompareCommand
{
    QString program;
    QStringList arguments;
};
std::optional<CompareCommand> BuildCompareCommand(const QString &setting, const QString &first,
                                                  const QString &second);

} // namespace tovix::tools
