/*
 * Keeps two path lists, recent and pinned, read from the settings profile once at construction and
 * written back slot by slot on every change. Entries are compared with core::namesSameFile, so two
 * spellings of one file count as a single entry. Pinned entries are stored in their own section,
 * and the Open Recent list puts them first.
 */
#include "shell/documents/RecentFiles.h"

#include "core/FilePaths.h"
#include "shell/base/ShellSettings.h"

#include <algorithm>

namespace tovix::shell {
namespace {

const QString kSection = QStringLiteral("Recent File List");
const QString kPinnedSection = QStringLiteral("Pinned File List");

} // namespace

RecentFiles::RecentFiles(ShellSettings &settings) : m_settings(settings)
{
    // Empty slots are skipped, so a blank File3 moves File4 up one place; both sections are read
    // in the same pass.
    for (int i = 1; i <= kMaxEntries; ++i) {
        const QString path =
            settings.profile(kSection, QStringLiteral("File%1").arg(i), QString()).toString();
        if (!path.isEmpty())
            m_paths.append(path);
        const QString pinned =
            settings.profile(kPinnedSection, QStringLiteral("File%1").arg(i), QString()).toString();
        if (!pinned.isEmpty())
            m_pinned.append(pinned);
    }
}

bool RecentFiles::isPinned(const QString &path) const
{
    return std::any_of(m_pinned.begin(), m_pinned.end(),
                       [&](const QString &p) { return core::namesSameFile(p, path); });
}

bool RecentFiles::setPinned(const QString &path, bool pinned)
{
    // Only a new pin is refused when 12 are already pinned; pinning a path that is already pinned
    // still succeeds and moves it to the top.
    if (pinned && !isPinned(path) && m_pinned.size() >= kMaxEntries)
        return false;
    m_pinned.removeIf([&](const QString &p) { return core::namesSameFile(p, path); });
    if (pinned)
        m_pinned.prepend(path);
    // All 12 slots are written, blank past the end of the list, so a shortened list leaves no
    // stale entry in the profile.
    for (int i = 1; i <= kMaxEntries; ++i) {
        m_settings.writeProfile(kPinnedSection, QStringLiteral("File%1").arg(i),
                                i <= m_pinned.size() ? m_pinned[i - 1] : QString());
    }
    return true;
}

QStringList RecentFiles::menuPaths() const
{
    QStringList paths = m_pinned;
    // A recent path that is also pinned is shown once, in its pinned place.
    for (const QString &path : m_paths) {
        if (!isPinned(path))
            paths.append(path);
    }
    return paths;
}

void RecentFiles::add(const QString &path)
{
    m_paths.removeIf([&](const QString &p) { return core::namesSameFile(p, path); });
    m_paths.prepend(path);
    // Adding a 13th distinct file drops the oldest entry, the last one.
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
    // Same slot scheme as the pinned list: every slot is rewritten, with blanks after the last
    // path.
    for (int i = 1; i <= kMaxEntries; ++i) {
        m_settings.writeProfile(kSection, QStringLiteral("File%1").arg(i),
                                i <= m_paths.size() ? m_paths[i - 1] : QString());
    }
}

} // namespace tovix::shell
