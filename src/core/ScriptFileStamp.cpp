#include "core/ScriptFileStamp.h"

#include <QCryptographicHash>
#include <QFile>

namespace tovix::core {

QByteArray Sha256Hex(QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

platform::FileIdentity FileIdentityOf(const QString &path)
{
#ifdef Q_OS_WIN
    return platform::QueryFileIdentity(path.toUtf8().toStdString());
#else
    return platform::QueryFileIdentity(QFile::encodeName(path).toStdString());
#endif
}

ScriptFileStamp StampOfBytes(const QString &path, QByteArrayView bytes)
{
    return {FileIdentityOf(path), qint64(bytes.size()), Sha256Hex(bytes)};
}

DiskCheck CompareWithDisk(const QString &path, const ScriptFileStamp &stamp)
{
    DiskCheck check;
    check.now = FileIdentityOf(path);
    if (!stamp.isSet())
        return check;
    if (!check.now.exists) {
        check.change = DiskChange::Missing;
        return check;
    }
    // A number the file system gave again to a new file can look like the old file: only a
    // regular file is taken for it.
    const DiskChange differs = check.now.regular && check.now.sameFile(stamp.identity)
                                   ? DiskChange::Changed
                                   : DiskChange::Replaced;
    // A pipe or a device is never opened here (opening a pipe waits for a writer), and a
    // file of another size cannot hold the same bytes.
    if (!check.now.regular || check.now.size != stamp.size) {
        check.change = differs;
        return check;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        check.change = differs;
        return check;
    }
    // One byte more than stamped tells a file that grew since it was looked at.
    const QByteArray bytes = file.read(stamp.size + 1);
    check.change = file.error() == QFileDevice::NoError && bytes.size() == stamp.size &&
                           Sha256Hex(bytes) == stamp.sha256
                       ? DiskChange::Unchanged
                       : differs;
    return check;
}

} // namespace tovix::core
