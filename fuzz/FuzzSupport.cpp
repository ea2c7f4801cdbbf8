/*
 * Gives each fuzz process its own scratch folder under TMPDIR, or /tmp when that is unset or
 * empty, named by process id. Inputs are written into it as files, and an exit handler removes the
 * folder. Also drops every Qt message.
 */
#include "FuzzSupport.h"

#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace tovix::fuzz {

std::string scratchFolder()
{
    // Never freed: the exit handler below may run after the static objects are destroyed.
    static const std::string *const folder = [] {
        const char *tmp = std::getenv("TMPDIR");
        std::filesystem::path path = tmp && *tmp ? tmp : "/tmp";
        path /= "tovix-fuzz-" + std::to_string(::getpid());
        std::filesystem::create_directories(path);
        // Registered once, during the one-time setup, so calling scratchFolder() at exit only
        // reads the string already built.
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(scratchFolder(), ignored);
        });
        return new std::string(path.string());
    }();
    return *folder;
}

std::string writeScratchFile(const std::string &name, std::string_view bytes)
{
    const std::filesystem::path path = std::filesystem::path(scratchFolder()) / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return path.string();
}

void silenceQtMessages()
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
}

} // namespace tovix::fuzz
