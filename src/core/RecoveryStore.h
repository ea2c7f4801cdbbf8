// Copies of unsaved scripts that survive a crash, a kill or the end of the session.
//
// One file per open script, "<id>.tovixrec", in the recovery folder of the user's data
// folder (XDG_DATA_HOME/tovix-editor/recovery, mode 0700), never beside the script. The
// folder must be the user's own real folder (not a link); copies are created new with mode
// 0600 and renamed into place, never written through a link, and read only when they are the
// user's own regular files. A file is written whole or not at all. It holds a magic
// line, one line of JSON with what a faithful restore needs (path, encoding, code page, the
// flags for soft breaks and zero bytes, the file's time and SHA-256 when it was opened or
// last saved) and the control's text as UTF-16LE, whose length and SHA-256 the JSON states,
// so that a truncated or altered copy is recognised as damaged instead of restored wrong.
// Files of other names in the folder are left alone; damaged copies are reported and kept.
//
// Each editor holds a lock file "<owner>.lock" in the folder while it runs (Open) and names
// that owner in every copy it writes, so that the copies of an editor that is still running
// (another link namespace, the same home) are neither offered nor removed by another one.
#pragma once

#include "core/ScriptDocument.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace tovix::platform {
class InstanceLock;
}

namespace tovix::core {

struct RecoveryEntry
{
    QString id;   // the file's base name: letters, digits and "-" only
    QString text; // the control's text: CR line ends, VT soft breaks, U+0000 kept
    ScriptDocument::State document;
    QDateTime fileTime;  // the file's modification time when opened or saved; invalid: none
    QByteArray fileHash; // SHA-256 (hex) of the file's bytes then; empty: none
    QDateTime written;   // when the copy was written
    QString owner;       // the editor that wrote it (its lock file's base name); empty: unknown
};

// How the file on disk stands against a recovered copy.
enum class DiskState {
    Untitled,  // the script was never saved
    Missing,   // the file is gone
    Unchanged, // the file is as it was when the copy's script was opened or saved
    Changed,   // the file changed on disk since then
};

class RecoveryStore
{
public:
    // folder: where the copies live; DefaultFolder() in the editor.
    explicit RecoveryStore(QString folder);

    static QString DefaultFolder();
    static QString NewId();
    const QString &folder() const { return m_folder; }

    // Makes the folder ready (created 0700 when missing) and takes this editor's lock. False
    // with `why` set when the folder cannot be trusted (a link, another user's, not a folder)
    // or the lock cannot be taken: recovery is then off. Copies share the lock.
    bool Open(QString *why = nullptr);
    // This editor's name in the copies it writes; empty until Open succeeded.
    const QString &owner() const { return m_owner; }
    // True when the copy was written by another editor that is running now.
    bool IsLiveCopyOfAnother(const RecoveryEntry &entry) const;
    // Removes the lock files that no running editor holds.
    void RemoveStaleLocks() const;

    // Writes the copy atomically (mode 0600), naming this store's owner; false with `error`
    // set when it could not be written (the previous copy, if any, is then unchanged).
    bool Write(const RecoveryEntry &entry, QString *error = nullptr) const;
    // Removes the copy; true when none is left.
    bool Remove(const QString &id) const;

    struct ScanResult
    {
        QList<RecoveryEntry> entries; // oldest first
        QStringList damaged; // file names of copies that could not be read or were refused
                             // (links, other users' files)
        QString folderProblem; // set when the folder itself cannot be trusted: nothing read
    };
    ScanResult Scan() const;

    static QByteArray Encode(const RecoveryEntry &entry);
    // nullopt when the bytes are not a whole copy; `why` says what is wrong.
    static std::optional<RecoveryEntry> Decode(const QByteArray &bytes, QString *why = nullptr);

private:
    QString pathOf(const QString &id) const;
    QString lockPathOf(const QString &owner) const;

    QString m_folder;
    QString m_owner;
    std::shared_ptr<platform::InstanceLock> m_lock;
};

// The file's time and SHA-256 (hex) now; an invalid time and an empty hash when it cannot be
// read.
std::pair<QDateTime, QByteArray> FileStamp(const QString &path);

DiskState CompareWithDisk(const RecoveryEntry &entry);

} // namespace tovix::core
