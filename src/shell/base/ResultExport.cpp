#include "shell/base/ResultExport.h"

#include <QSaveFile>

namespace tovix::shell {

bool WriteCsvFile(const QString &path, const QString &headerLine, const QList<QStringList> &rows,
                  QString *error)
{
    QByteArray bytes("\xEF\xBB\xBF");
    if (!headerLine.isEmpty())
        bytes += headerLine.toUtf8() + "\r\n";
    for (const QStringList &row : rows)
        bytes += row.join(u';').toUtf8() + "\r\n";

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace tovix::shell
