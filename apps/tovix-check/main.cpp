// tovix-check: checks script files and folders from the command line.
#include "CheckCommand.h"
#include "core/CommandExit.h"
#include "core/Startup.h"

#include <QString>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    const QStringList arguments = tovix::core::programArguments(argc, argv);
    return tovix::core::FinishOutput(stdout, stderr, "tovix-check",
                                     tovix::check::RunCheckCommand(arguments, stdout, stderr));
}
