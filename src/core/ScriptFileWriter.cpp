#include "core/ScriptFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <filesystem>
#include <system_error>

namespace tovix::core {
namespace {

ScriptWriteResult failure(const QString &path, const QString &reason)
{
    return {false,
            QStringLiteral("Cannot save %1: %2").arg(QDir::toNativeSeparators(path), reason)};
}

// The file a save really writes: symlinks followed (also a link whose target is missing).
QString resolveTarget(const QString &path)
{
    QFileInfo info(path);
    for (int depth = 0; depth < 64 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.absoluteFilePath();
}

ScriptWriteResult writeInPlace(const QString &target, const QByteArray &bytes)
{
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return failure(target, file.errorString());
    if (file.write(bytes) != bytes.size() || !file.flush())
        return failure(target, file.errorString());
    file.close();
    if (file.error() != QFileDevice::NoError)
        return failure(target, file.errorString());
    return {true, {}};
}

ScriptWriteResult writeReplacingAttributes(const QString &target, const QByteArray &bytes)
{
    // A new file of our own beside the target (created as any new file is, so with fresh
    // permissions), renamed over the target once it is complete.
    QFile temp;
    for (int attempt = 0; attempt < 16; ++attempt) {
        temp.setFileName(QStringLiteral("%1.~%2.tmp")
                             .arg(target)
                             .arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0')));
        if (temp.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            break;
        if (!QFileInfo::exists(temp.fileName()))
            break; // not a clash of names: the folder refuses new files
    }
    if (!temp.isOpen()) {
        // Where the folder does not take new files the file can only be written in place.
        if (!QFileInfo(QFileInfo(target).absolutePath()).isWritable())
            return writeInPlace(target, bytes);
        return failure(target, temp.errorString());
    }
    const bool written = temp.write(bytes) == bytes.size() && temp.flush();
    const QString reason = temp.errorString();
    temp.close();
    if (!written || temp.error() != QFileDevice::NoError) {
        temp.remove();
        return failure(target, reason);
    }
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(temp.fileName()).toStdString(),
                            QFile::encodeName(target).toStdString(), ec);
    if (ec) {
        temp.remove();
        return failure(target, QString::fromStdString(ec.message()));
    }
    return {true, {}};
}

} // namespace

ScriptWriteResult writeScriptFileSafely(const QString &path, const QByteArray &bytes,
                                        bool deleteBeforeUpdate)
{
    const QString target = resolveTarget(path);
    const QFileInfo info(target);
    if (info.isDir())
        return failure(path, QStringLiteral("it is a folder"));
    if (info.exists() && (!info.isWritable() || !(info.permissions() & QFileDevice::WriteOwner)))
        return failure(path, QStringLiteral("the file is read-only"));
    if (!QFileInfo(info.absolutePath()).isDir())
        return failure(path, QStringLiteral("the folder does not exist"));

    if (deleteBeforeUpdate && info.exists())
        return writeReplacingAttributes(target, bytes);

    QSaveFile file(target);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return failure(path, file.errorString());
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return failure(path, reason);
    }
    if (!file.commit())
        return failure(path, file.errorString());
    return {true, {}};
}

} // namespace tovix::core
