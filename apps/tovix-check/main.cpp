// tovix-check: checks script files and folders from the command line.
#include "CheckCommand.h"
#include "core/CommandExit.h"

#include <QString>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return tovix::core::FinishOutput(stdout, stderr, "tovix-check",
                                     tovix::check::RunCheckCommand(arguments, stdout, stderr));
}
