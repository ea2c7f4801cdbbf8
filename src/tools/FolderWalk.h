// Collecting the files of a folder for a folder tool, the way the tools list them: entries
// in the order the file system gives them, each subfolder walked at the point where it is
// met (depth first) when subfolders are wanted.
//
// Symlinked folders are never entered (a link back up the tree would otherwise loop), and
// the walk is bounded in depth and in the number of files it takes, so a huge or looping
// tree (bind mounts) ends. Entries that cannot be taken are reported, never dropped in
// silence: a folder that cannot be listed, a link that leads nowhere, a name that is not
// valid in the file name encoding (it could not be opened again), and a wanted entry that is
// no regular file (a named pipe, a socket, a device). The walk looks at the stop test before
// every entry and never opens a file.
#pragma once

#include <QFileInfo>
#include <QList>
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

// An entry the walk met but could not take, with the reason in the user's words.
struct SkippedEntry
{
    QString path; // absolute
    QString reason;
};

struct FolderWalkResult
{
    QStringList files;           // absolute paths, in walk order
    QList<SkippedEntry> skipped; // in walk order
    bool truncated = false; // a depth or file bound was reached
    bool stopped = false;   // the stop test ended the walk
};

FolderWalkResult WalkFolder(const QString &folder, const FolderWalkOptions &options);

// The reasons of skipped entries.
QString FolderNotListedText();
QString LinkLeadsNowhereText();
QString NameNotDecodableText();
QString NotRegularFileText();

// The usual file test of the folder tools: the extension (after the last dot) equals one of
// extensions, ignoring case; extensions are given without the dot ("txt").
std::function<bool(const QFileInfo &)> AcceptExtensions(const QStringList &extensions);

} // namespace tovix::tools
