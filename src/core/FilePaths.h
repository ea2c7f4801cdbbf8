// Whether two paths name the same file, and the other path rules of the editor that depend
// on the platform.
//
// namesSameFile is the one test used wherever the editor compares paths (open documents,
// the recent-file list, scripts named by the runtime or by a second start): two paths name
// the same file when their resolved forms are equal under the platform's rule for letter
// case. Resolved: an existing file by its canonical path (symbolic links followed, "." and
// ".." gone), a missing one by its cleaned absolute path. Letter case counts on Linux and
// does not on Windows.
#pragma once

#include <QString>

namespace tovix::core {

bool namesSameFile(const QString &a, const QString &b);

// True when path lies in folder or one of its subfolders (or is folder itself), by the same
// resolution and letter-case rule as namesSameFile.
bool isInsideFolder(const QString &path, const QString &folder);

// The resolved form that namesSameFile compares (empty for an empty path).
QString resolvedPath(const QString &path);

// Qt::CaseSensitivity of file names on this platform.
Qt::CaseSensitivity fileNameCase();

} // namespace tovix::core
