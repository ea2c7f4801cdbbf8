/*
 * Lists the .bak backups of a script and builds the command line of an external compare program.
 * ListBackups looks in the script's folder or its "backup" subfolder for files whose names begin
 * with the script's name. It fills each row through BackupTimeText and BackupSizeText and sorts
 * the rows by BackupTimeSortKey. LeadingInteger turns a size text into a sort number, and
 * BuildCompareCommand stands on its own.
 */
#include "tools/BackupList.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>

namespace tovix::tools {

QString BackupTimeText(const QString &lowerName)
{
    // The date text starts after the first dot that follows ".txt". For
    // "a.txt.20240305.140709.bak" that dot is at 5, so from is 6; the last dot is at 21, so d is
    // "20240305.140709" and the parts give "05.03.2024 14:07". Without ".txt", from is 0.
    qsizetype h = lowerName.indexOf(u".txt"_qs);
    if (h > 0)
        h = lowerName.indexOf(u'.', h + 1);
    const qsizetype last = lowerName.lastIndexOf(u'.');
    const qsizetype from = h + 1;
    const QString d = last > from ? lowerName.mid(from, last - from) : QString();
    const auto part = [&](qsizetype at, qsizetype n) { return d.mid(at, n); };
    return part(6, 2) + u'.' + part(4, 2) + u'.' + part(0, 4) + u' ' + part(9, 2) + u':' +
           part(11, 2);
}

QString BackupSizeText(qint64 bytes)
{
    // Integer division truncates at each step: 1536 gives "1 KB", 500000 gives "488 KB" and
    // 2000000 gives "1 MB".
    if (bytes < 1024)
        return QStringLiteral("%1 bytes").arg(bytes);
    bytes /= 1024;
    if (bytes < 1024)
        return QStringLiteral("%1 KB").arg(bytes);
    return QStringLiteral("%1 MB").arg(bytes / 1024);
}

QString BackupTimeSortKey(const QString &t)
{
    // Reorders "05.03.2024 14:07" to "202403051407", so that text order is time order; an empty
    // time text gives an empty key, which sorts first.
    return t.mid(6, 4) + t.mid(3, 2) + t.mid(0, 2) + t.mid(11, 2) + t.mid(14, 2);
}

qint64 LeadingInteger(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    qsizetype end = i;
    if (end < text.size() && (text[end] == u'-' || text[end] == u'+'))
        ++end;
    // At most 18 characters are taken after the blanks, sign included, so the digits always fit a
    // qint64. "1023 bytes" gives 1023; no digits give an empty text, which converts to 0.
    while (end < text.size() && text[end].isDigit() && end - i < 18)
        ++end;
    return text.mid(i, end - i).toLongLong();
}

std::vector<BackupRow> ListBackups(const QString &scriptPath, BackupFolder folder)
{
    std::vector<BackupRow> rows;
    const QFileInfo script(scriptPath);
    const QString name = script.fileName();
    if (scriptPath.isEmpty() || name.isEmpty())
        return rows;
    const QString dir = folder == BackupFolder::Subfolder
                            ? QDir(script.absolutePath()).filePath(u"backup"_qs)
                            : script.absolutePath();
    QDirIterator it(dir, {u"*.bak"_qs}, QDir::Files | QDir::Hidden);
    while (it.hasNext()) {
        it.next();
        const QString found = it.fileName();
        if (!found.startsWith(name, Qt::CaseSensitive))
            continue;
        BackupRow row;
        row.name = found.toLower();
        row.path = it.filePath();
        row.timeText = BackupTimeText(row.name);
        const QFileInfo info(row.path);
        if (info.isFile() && info.isReadable())
            row.sizeText = BackupSizeText(info.size());
        rows.push_back(std::move(row));
    }
    // Rows with equal keys, such as several without a readable time, keep the order the directory
    // iteration gave them.
    std::stable_sort(rows.begin(), rows.end(), [](const BackupRow &a, const BackupRow &b) {
        return BackupTimeSortKey(a.timeText)
                   .compare(BackupTimeSortKey(b.timeText), Qt::CaseInsensitive) < 0;
    });
    return rows;
}

std::optional<CompareCommand> BuildCompareCommand(const QString &setting, const QString &first,
                                                  const QString &second)
{
    qsizetype start = 0;
    while (start < setting.size() && setting[start].isSpace())
        ++start;
    const QString text = setting.mid(start);
    if (!text.startsWith(u'"'))
        return std::nullopt;
    const qsizetype close = text.indexOf(u'"', 2);
    if (close < 0)
        return std::nullopt;
    CompareCommand command;
    command.program = text.mid(1, close - 1);
    if (command.program.trimmed().isEmpty())
        return std::nullopt;
    // One pass, so a path that itself holds "%2" is not replaced again.
    for (const QString &argument : QProcess::splitCommand(text.mid(close + 1))) {
        QString out;
        // Only "%1" and "%2" are replaced, and any other percent sign stays. For the setting
        // "diff" -a %1 %2.old, the arguments are -a, the first path, and the second path followed
        // by ".old".
        for (qsizetype i = 0; i < argument.size(); ++i) {
            if (argument[i] == u'%' && i + 1 < argument.size() &&
                (argument[i + 1] == u'1' || argument[i + 1] == u'2')) {
                out += argument[i + 1] == u'1' ? first : second;
                ++i;
            } else {
                out += argument[i];
            }
        }
        command.arguments.append(out);
    }
    return command;
}

} // namespace tovix::tools
