// Writing files from the model's Qt types through the program's one file writer
// (platform/FileWriter.h): the whole new content under the name, or the old file byte for
// byte and the reason why not.
//
// Scripts: a symlink is followed, so the file it points to is replaced and the link stays a
// link; the old file's permissions are kept; where the folder refuses new files the file is
// updated in place after making sure the new content fits. With deleteBeforeUpdate the old
// file is given up rather than updated: the new file takes its name with fresh attributes,
// still only once its content is complete. A file that is marked read-only (no write
// permission for its owner) is not replaced, even by a user who could (root).
#pragma once

#include "platform/FileWriter.h"

#include <QByteArray>
#include <QString>

namespace tovix::core {

struct ScriptWriteResult
{
    bool ok = false;
    QString errorText; // the message to show: the file and why it failed
    QString reason;    // why it failed alone (the system's words)
    QString target;    // the file written (links resolved)
    int error = 0;     // the system's error code
};

// Any file the program writes.
ScriptWriteResult writeFileSafely(const QString &path, const QByteArray &bytes,
                                  const platform::FileWriteOptions &options = {});

ScriptWriteResult writeScriptFileSafely(const QString &path, const QByteArray &bytes,
                                        bool deleteBeforeUpdate);

} // namespace tovix::core
