// Where the editor finds its read-only resources: ui.csv, the HTML manual, icons and the
// assistant's page.
//
// One rule for all of them, tried in this order:
//   1. beside the executable (a build tree that copied the resources next to its programs),
//   2. the installed data folder, ../share/tovix-editor relative to the executable,
//   3. the source tree's resources folder named when the build was configured (a program run
//      from any build folder, in or outside the source tree).
// Names are relative paths ("ui.csv", "manual/docu_e"); files and folders are both found.
#pragma once

#include <QString>
#include <QStringList>

namespace tovix::core {

// The folders searched, in order (existing or not; never empty while the executable's folder
// can be found or a source tree is known).
QStringList ResourceFolders();

// Absolute path of the first folder's entry called name that exists, or empty.
QString ResourcePath(const QString &name);

} // namespace tovix::core
