// Collecting the files of a folder for a folder tool, the way the tools list them: entries
// in the order the file system gives them, each subfolder walked at the point where it is
// met (depth first) when subfolders are wanted.
//
// Symlinked folders are never entered (a link back up the tree would otherwise loop), and
// the walk is bounded in depth and in the number of files it takes, so a huge or looping
// tree (bind mounts) ends. Entries that cannot be read are reported, not skipped silently:
// a folder that cannot be listed and a link that leads nowhere. The walk looks at the stop
// test before every entry.
#pragma once

#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <functional>

namespace tovix::tools {

struct FolderWalkOptions
{
    bool recursive = false;
    // Which files to take; empty takes every file. Folders are not passed to it.
    std::function<bool(const QFileInfo &)> accept;
    // How many folder levels below the start folder are entered.
    int maxDepth = 64;
    // The walk ends once this many files are taken.
    qsizetype maxFiles = 1'000'000;
    // Asked before every entry; true ends the walk.
    std::function<bool()> stopRequested;
};

struct FolderWalkResult
{
    QStringList files;      // absolute paths, in walk order
    QStringList unreadable; // folders that could not be listed, links that lead nowhere
    bool truncated = false; // a depth or file bound was reached
    bool stopped = false;   // the stop test ended the walk
};

FolderWalkResult WalkFolder(const QString &folder, const FolderWalkOptions &options);

// The usual file test of the folder tools: the extension (after the last dot) equals one of
// extensions, ignoring case; extensions are given without the dot ("txt").
std::function<bool(const QFileInfo &)> AcceptExtensions(const QStringList &extensions);

} // namespace tovix::tools
