/*
 * Keeps the recent paths in memory and mirrors them to the profile: the constructor reads File1 to
 * File12, and every add or remove rewrites all twelve keys through store.
 */
#include "shell/app/RecentFiles.h"

#include "core/FilePaths.h"
#include "shell/app/ShellSettings.h"

namespace tovix::shell {
namespace {

const QString kSection = QStringLiteral("Recent File List");

} // namespace

RecentFiles::RecentFiles(ShellSettings &settings) : m_settings(settings)
{
    for (int i = 1; i <= kMaxEntries; ++i) {
        const QString path =
            settings.profile(kSection, QStringLiteral("File%1").arg(i), QString()).toString();
        // Empty keys are skipped, so gaps close up: with only File1 and File3 set they become
        // entries 1 and 2.
        if (!path.isEmpty())
            m_paths.append(path);
    }
}

void RecentFiles::add(const QString &path)
{
    // Compares through namesSameFile, not string equality, so another spelling of the same file is
    // dropped before the new path goes on top.
    m_paths.removeIf([&](const QString &p) { return core::namesSameFile(p, path); });
    m_paths.prepend(path);
    while (m_paths.size() > kMaxEntries)
        m_paths.removeLast();
    store();
}

void RecentFiles::remove(const QString &path)
{
    m_paths.removeIf([&](const QString &p) { return core::namesSameFile(p, path); });
    store();
}

void RecentFiles::store()
{
    // Every key up to kMaxEntries is written, the ones past the list's end as empty strings, so
    // entries removed earlier don't stay in the profile.
    for (int i = 1; i <= kMaxEntries; ++i) {
        m_settings.writeProfile(kSection, QStringLiteral("File%1").arg(i),
                                i <= m_paths.size() ? m_paths[i - 1] : QString());
    }
}

} // namespace tovix::shell
