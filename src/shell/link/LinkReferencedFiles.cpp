/*
 * Answers the editor's referenced-file questions through the HostLink that the stored callback
 * returns, fetching it anew on each call. Every method first asks RuntimeRunning and answers false
 * or nullopt when no runtime is live. ResolveName sends one of two path requests and keeps the
 * answer only when the last send reports Ok. ScriptDirectories copies the link block's four
 * directory slots, decoding their bytes with the link's code page.
 */
#include "shell/link/LinkReferencedFiles.h"

#include "hostlink/HostLink.h"

namespace tovix::shell {
namespace {

// Runtimes after 2021 Q1 patch 3 resolve every name themselves.
constexpr hostlink::RuntimeVersionNumber kResolvesNamesAfter{2021, 1, 3, 0};

// Decodes the bytes in codePage and trims leading and trailing whitespace from the result.
QString ansiText(const std::string &bytes, int codePage)
{
    return QString::fromStdU16String(
               hostlink::DecodeAnsi(reinterpret_cast<const std::uint8_t *>(bytes.data()),
                                    bytes.size(), codePage))
        .trimmed();
}

} // namespace

LinkReferencedFiles::LinkReferencedFiles(std::function<hostlink::HostLink &()> link)
    : m_link(std::move(link))
{}

bool LinkReferencedFiles::ResolvesNames()
{
    hostlink::HostLink &link = m_link();
    if (!link.RuntimeRunning())
        return false;
    const hostlink::RuntimeVersionNumber v = link.RuntimeVersion();
    // Only year, quarter and patch are compared; the constant's fourth field takes no part.
    return v.GreaterThan(kResolvesNamesAfter.year, kResolvesNamesAfter.quarter,
                         kResolvesNamesAfter.patch);
}

std::optional<QString> LinkReferencedFiles::ResolveName(const QString &name, int requestKind)
{
    hostlink::HostLink &link = m_link();
    // Any request kind other than 9 or 10 is refused before anything is sent.
    if ((requestKind != 9 && requestKind != 10) || !link.RuntimeRunning())
        return std::nullopt;
    const std::u16string answer = requestKind == 10
                                      ? link.ResolveScriptPath(name.toStdU16String(), true)
                                      : link.ResolveScriptPathOlder(name.toStdU16String());
    // An answer counts only when the send succeeded, so an empty string sent back with Ok status
    // is still returned as a value.
    if (link.LastSendStatus() != platform::SendStatus::Ok)
        return std::nullopt;
    return QString::fromStdU16String(answer);
}

std::optional<language::RuntimeScriptDirectories> LinkReferencedFiles::ScriptDirectories()
{
    hostlink::HostLink &link = m_link();
    if (!link.RuntimeRunning())
        return std::nullopt;
    const hostlink::LinkBlock &block = *link.Block();
    language::RuntimeScriptDirectories dirs;
    dirs.directoryMode = block.directoryMode();
    // Block slots are numbered 1 to 4 and land at indices 0 to 3.
    for (int k = 1; k <= 4; ++k) {
        dirs.inUse[size_t(k - 1)] = block.scriptDirectoryInUse(k);
        dirs.firstSet[size_t(k - 1)] = ansiText(block.scriptDirectory(k), link.CodePage());
        dirs.secondSet[size_t(k - 1)] = ansiText(block.secondScriptDirectory(k), link.CodePage());
    }
    return dirs;
}

} // namespace tovix::shell
