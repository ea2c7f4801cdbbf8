// The recent-file list: up to 12 paths, newest first, kept in the profile section
// "Recent File List" as "File1" ... "File12".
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

private:
    void store();

    ShellSettings &m_settings;
    QStringList m_paths;
};

} // namespace tovix::shell
