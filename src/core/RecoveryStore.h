// Copies of unsaved scripts that survive a crash, a kill or the end of the session.
//
// One file per open script, "<id>.tovixrec", in the recovery folder of the user's data
// folder (XDG_DATA_HOME/tovix-editor/recovery, mode 0700), never beside the script. A file
// is written whole or not at all (temporary file + rename) with mode 0600. It holds a magic
// line, one line of JSON with what a faithful restore needs (path, encoding, code page, the
// flags for soft breaks and zero bytes, the file's time and SHA-256 when it was opened or
// last saved) and the control's text as UTF-16LE, whose length and SHA-256 the JSON states,
// so that a truncated or altered copy is recognised as damaged instead of restored wrong.
// Files of other names in the folder are left alone; damaged copies are reported and kept.
#pragma once

#include "core/ScriptDocument.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tovix::core {

struct RecoveryEntry
{
    QString id;   // the file's base name: letters, digits and "-" only
    QString text; // the control's text: CR line ends, VT soft breaks, U+0000 kept
    ScriptDocument::State document;
    QDateTime fileTime;  // the file's modification time when opened or saved; invalid: none
    QByteArray fileHash; // SHA-256 (hex) of the file's bytes then; empty: none
    QDateTime written;   // when the copy was written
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

    // Writes the copy atomically (mode 0600, the folder 0700); false with `error` set when it
    // could not be written (the previous copy, if any, is then unchanged).
    bool Write(const RecoveryEntry &entry, QString *error = nullptr) const;
    // Removes the copy; true when none is left.
    bool Remove(const QString &id) const;

    struct ScanResult
    {
        QList<RecoveryEntry> entries; // oldest first
        QStringList damaged;          // file names of copies that could not be read
    };
    ScanResult Scan() const;

    static QByteArray Encode(const RecoveryEntry &entry);
    // nullopt when the bytes are not a whole copy; `why` says what is wrong.
    static std::optional<RecoveryEntry> Decode(const QByteArray &bytes, QString *why = nullptr);

private:
    QString pathOf(const QString &id) const;

    QString m_folder;
};

// The file's time and SHA-256 (hex) now; an invalid time and an empty hash when it cannot be
// read.
std::pair<QDateTime, QByteArray> FileStamp(const QString &path);

DiskState CompareWithDisk(const RecoveryEntry &entry);

} // namespace tovix::core
