// tovix-tools: the folder tools on the command line.
#include "core/CommandExit.h"
#include "ToolsCommand.h"

#include <QString>
#include <QStringList>

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return tovix::core::FinishOutput(stdout, stderr, "tovix-tools",
                                     tovix::toolsapp::RunTools(arguments, stdout, stderr));
}
