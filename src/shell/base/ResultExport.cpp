/*
 * Builds the whole file in memory and hands it to writeFileSafely in one call.
 */
#include "shell/base/ResultExport.h"

#include "core/ScriptFileWriter.h"

namespace tovix::shell {

bool WriteCsvFile(const QString &path, const QString &headerLine, const QList<QStringList> &rows,
                  QString *error)
{
    // These three bytes are the UTF-8 byte-order mark.
    QByteArray bytes("\xEF\xBB\xBF");
    // An empty header writes no header line; with zero rows the file holds only the mark and the
    // header.
    if (!headerLine.isEmpty())
        bytes += headerLine.toUtf8() + "\r\n";
    for (const QStringList &row : rows)
        bytes += row.join(u';').toUtf8() + "\r\n";

    const core::ScriptWriteResult written = core::writeFileSafely(path, bytes);
    // error may be null; the reason is then dropped.
    if (!written.ok && error)
        *error = written.reason;
    return written.ok;
}

} // namespace tovix::shell
