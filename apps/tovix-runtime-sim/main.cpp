// tovix-runtime-sim: the runtime's side of the link, driven by a scenario file.
//
//   tovix-runtime-sim [--headless] [--record FILE] SCENARIO.json
//
// Prints "ready" on its standard output once the block and its windows are published,
// and runs until it is terminated (SIGTERM / SIGINT) or its window is closed.
#include "RuntimeSide.h"

#ifdef TOVIX_SIM_WIDGETS
#include "hostlink/QtMessagePump.h"
#include "SimScreen.h"
#include <QApplication>
#include <QTimer>
#endif

#include <atomic>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

std::atomic<bool> g_stop{false};

void onSignal(int)
{
    g_stop = true;
}

int usage()
{
    std::cerr << "usage: tovix-runtime-sim [--headless] [--record FILE] SCENARIO.json\n";
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    bool headless = false;
    std::string recordPath, scenarioPath;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--headless")
            headless = true;
        else if (arg == "--record" && i + 1 < argc)
            recordPath = argv[++i];
        else if (!arg.empty() && arg[0] != '-' && scenarioPath.empty())
            scenarioPath = arg;
        else
            return usage();
    }
    if (scenarioPath.empty())
        return usage();
    std::ifstream in(scenarioPath);
    if (!in) {
        std::cerr << "cannot read " << scenarioPath << "\n";
        return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    auto scenario = tovix::runtimesim::ParseScenario(text.str(), error);
    if (!scenario) {
        std::cerr << scenarioPath << ": " << error << "\n";
        return 2;
    }

#ifdef TOVIX_SIM_WIDGETS
    std::unique_ptr<QApplication> app;
    if (!headless)
        app = std::make_unique<QApplication>(argc, argv);
#else
    headless = true;
#endif

    tovix::runtimesim::RuntimeSide runtime(std::move(*scenario), recordPath);
    if (!runtime.Start(error)) {
        std::cerr << "cannot start: " << error << "\n";
        return 1;
    }
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    std::cout << "ready" << std::endl;

#ifdef TOVIX_SIM_WIDGETS
    if (!headless) {
        tovix::hostlink::QtMessagePump pump;
        tovix::runtimesim::SimScreen screen(runtime);
        screen.show();
        QTimer stopCheck; // signals only set a flag; the loop looks at it
        QObject::connect(&stopCheck, &QTimer::timeout, app.get(), [&] {
            if (g_stop)
                app->quit();
        });
        stopCheck.start(100);
        const int rc = app->exec();
        runtime.Stop();
        return rc;
    }
#endif
    tovix::platform::RunMessageLoop(g_stop);
    runtime.Stop();
    return 0;
}
