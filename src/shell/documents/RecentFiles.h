// The recent-file list: up to 12 paths, newest first, kept in the profile section
// "Recent File List" as "File1" ... "File12"; and up to 12 pinned paths, kept apart in the
// section "Pinned File List" the same way, which Open Recent shows first and which never
// drop out of it.
#pragma once

#include <QStringList>

namespace tovix::shell {

class ShellSettings;

class RecentFiles
{
public:
    static constexpr int kMaxEntries = 12;

    explicit RecentFiles(ShellSettings &settings);

    const QStringList &paths() const { return m_paths; }
    // Moves path to the top (an entry naming the same file is replaced) and stores the list.
    void add(const QString &path);
    void remove(const QString &path);

    const QStringList &pinned() const { return m_pinned; }
    bool isPinned(const QString &path) const;
    // Pins (at the top) or unpins a path; false when the pinned list is full.
    bool setPinned(const QString &path, bool pinned);
    // What Open Recent shows: the pinned paths, then the recent ones not pinned.
    QStringList menuPaths() const;

private:
    void store();

    ShellSettings &m_settings;
    QStringList m_paths;
    QStringList m_pinned;
};

} // namespace tovix::shell
