// tovix-runtime-sim: the runtime's side of the link, driven by a scenario file and by
// commands on standard input (the protocol is in README.md beside this file).
//
//   tovix-runtime-sim [--headless] [--record FILE] SCENARIO.json
//
// Prints "ready" on its standard output once the block and its windows are published,
// and runs until the command "quit", SIGTERM / SIGINT, or (windowed) its window is closed.
#include "CommandDispatcher.h"
#include "InputScriptRunner.h"
#include "LinkCommands.h"
#include "RuntimeSide.h"
#include "SimFeature.h"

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
    using tovix::runtimesim::CommandDispatcher;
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
    runtime.onNotice = [](const std::string &line) { CommandDispatcher::Event(line); };

    CommandDispatcher commands;
    commands.Add("quit", 0, 0, [](const std::vector<std::string> &) {
        g_stop = true;
        tovix::platform::WakeMessageLoops();
        return tovix::runtimesim::CommandReply::Ok();
    });
    tovix::runtimesim::AddLinkCommands(commands, runtime);
    tovix::runtimesim::SetUpFeatures(commands, runtime);
    tovix::runtimesim::InputScriptRunner scripts(runtime);
    scripts.Install(commands);
    if (!commands.StartReading(error)) {
        std::cerr << "cannot start: " << error << "\n";
        return 1;
    }
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    CommandDispatcher::Print("ready");

#ifdef TOVIX_SIM_WIDGETS
    if (!headless) {
        tovix::hostlink::QtMessagePump pump;
        tovix::runtimesim::SimScreen screen(runtime);
        screen.show();
        QTimer stopCheck; // signals and "quit" only set a flag; the loop looks at it
        QObject::connect(&stopCheck, &QTimer::timeout, app.get(), [&] {
            runtime.CheckBlock();
            if (g_stop)
                app->quit();
        });
        stopCheck.start(100);
        QTimer scriptSteps; // InputScripts step between the messages
        QObject::connect(&scriptSteps, &QTimer::timeout, app.get(),
                         [&] { scriptSteps.setInterval(scripts.Tick(100)); });
        scriptSteps.start(100);
        const int rc = app->exec();
        runtime.Stop();
        return rc;
    }
#endif
    int wait = 100;
    while (!g_stop) {
        tovix::platform::PumpMessages(wait);
        runtime.CheckBlock();
        wait = scripts.Tick(100);
    }
    runtime.Stop();
    return 0;
}
