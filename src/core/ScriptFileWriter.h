// Writing a script file so that a failure never costs the old file.
//
// The new content goes to a temporary file in the folder of the file and is renamed over it
// once it is complete: a failed or interrupted save leaves the old file as it was. A symlink
// is followed, so the file it points to is replaced and the link stays a link. The old
// file's permissions are kept. Only where the folder itself does not let us create the
// temporary file is the file written in place.
//
// With deleteBeforeUpdate the old file is given up rather than updated: the new file takes
// its name with fresh attributes (the permissions of a newly created file). It still replaces
// the old file only after its content is complete.
//
// A file that is marked read-only (no write permission for its owner) is not replaced, even
// by a user who could (root).
#pragma once

#include <QByteArray>
#include <QString>

namespace tovix::core {

struct ScriptWriteResult
{
    bool ok = false;
    QString errorText; // why it failed, for the message box
};

ScriptWriteResult writeScriptFileSafely(const QString &path, const QByteArray &bytes,
                                        bool deleteBeforeUpdate);

} // namespace tovix::core
