// What an open script knows of its file on disk: which file it read or last wrote (the
// platform's file identity) and the SHA-256 of the bytes it read or wrote. Before a save,
// and when a watcher says the folder or the file changed, the file now on disk is compared
// with that stamp.
//
// The bytes decide: a file that another program rewrote with the very same bytes (a new
// inode, a new time) counts as unchanged. Only when the bytes differ does it matter whether
// the path still names the same file (changed by another program) or another one (replaced,
// a swapped link, or something that is not a regular file at all, which is never read).
#pragma once

#include "platform/FileIdentity.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace tovix::core {

struct ScriptFileStamp
{
    platform::FileIdentity identity; // of the file when it was read or written
    qint64 size = 0;                 // bytes read or written
    QByteArray sha256;               // hex, of those bytes; empty: no stamp

    bool isSet() const { return !sha256.isEmpty(); }
};

enum class DiskChange {
    Unchanged, // the same bytes as read or written (the file itself may be a new one)
    Changed,   // the same file, other bytes
    Replaced,  // the path names another file now, with other bytes (or not a regular file)
    Missing,   // nothing is there any more
};

struct DiskCheck
{
    DiskChange change = DiskChange::Unchanged;
    platform::FileIdentity now; // what the path names now
};

QByteArray Sha256Hex(QByteArrayView bytes);

// The identity of what path names now (links followed).
platform::FileIdentity FileIdentityOf(const QString &path);

// The stamp of bytes that were just read from or written to path.
ScriptFileStamp StampOfBytes(const QString &path, QByteArrayView bytes);

// How the file at path stands against stamp. Reads the file only when it is a regular file
// of the stamped size. An unset stamp counts as Unchanged.
DiskCheck CompareWithDisk(const QString &path, const ScriptFileStamp &stamp);

} // namespace tovix::core
