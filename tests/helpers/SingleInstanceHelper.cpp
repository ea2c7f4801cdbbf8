// A stand-in for the editor's start-up in the single-instance tests.
//
//   single_instance_helper primary now|stdin <hand-overs>
//       becomes the primary (prints its role), calls setReady at once or after a line on
//       its standard input, prints "HANDOVER <n> <path>|<path>... @<working folder>" per
//       hand-over and ends after that many (or 10 s).
//   single_instance_helper crash
//       becomes the primary and is killed at once, leaving its socket file behind.
//   single_instance_helper start [paths...]
//       a later start: prints its role (and "DISPLAY <primary's display>" after a hand-over);
//       exits 0 when it handed over or found no taker, 3 when it became the primary, 4 when
//       it ran unguarded.
#include "platform/SingleInstance.h"

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>

using namespace tovix::platform;

namespace {

const char *roleName(SingleInstance::Role role)
{
    switch (role) {
    case SingleInstance::Role::Primary:
        return "PRIMARY";
    case SingleInstance::Role::HandedOver:
        return "HANDEDOVER";
    case SingleInstance::Role::NotHandedOver:
        return "NOTHANDEDOVER";
    case SingleInstance::Role::Unguarded:
        return "UNGUARDED";
    }
    return "?";
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    const std::string mode = argv[1];
    auto guard = createSingleInstance();

    if (mode == "start") {
        const std::vector<std::string> args(argv + 2, argv + argc);
        const SingleInstance::Role role = guard->acquire(handOverOf(args));
        std::printf("%s\n", roleName(role));
        if (role == SingleInstance::Role::HandedOver)
            std::printf("DISPLAY %s\n", guard->primaryDisplay().c_str());
        std::fflush(stdout);
        if (role == SingleInstance::Role::Primary)
            return 3;
        return role == SingleInstance::Role::Unguarded ? 4 : 0;
    }

    const SingleInstance::Role role = guard->acquire({});
    std::printf("%s\n", roleName(role));
    std::fflush(stdout);
    if (role != SingleInstance::Role::Primary)
        return 3;
    if (mode == "crash")
        ::kill(::getpid(), SIGKILL);
    if (mode != "primary" || argc < 4)
        return 2;

    if (std::string(argv[2]) == "stdin") {
        char line[64];
        if (!std::fgets(line, sizeof line, stdin))
            return 2;
    }
    const int expected = std::atoi(argv[3]);
    std::mutex mutex;
    std::condition_variable changed;
    int received = 0;
    std::printf("READY\n");
    std::fflush(stdout);
    guard->setReady([&](const HandOver &handOver) {
        std::string line = "HANDOVER " + std::to_string(handOver.paths.size()) + " ";
        for (size_t i = 0; i < handOver.paths.size(); ++i)
            line += (i ? "|" : "") + handOver.paths[i];
        line += " @" + handOver.workingFolder;
        std::lock_guard lock(mutex);
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
        ++received;
        changed.notify_all();
    });
    std::unique_lock lock(mutex);
    changed.wait_for(lock, std::chrono::seconds(10), [&] { return received >= expected; });
    return received >= expected ? 0 : 1;
}
