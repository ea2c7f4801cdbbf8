// tovix-tools: the folder tools on the command line.
#include "core/CommandExit.h"
#include "core/Startup.h"
#include "ToolsCommand.h"

#include <QString>
#include <QStringList>

int main(int argc, char **argv)
{
    const QStringList arguments = tovix::core::programArguments(argc, argv);
    return tovix::core::FinishOutput(stdout, stderr, "tovix-tools",
                                     tovix::toolsapp::RunTools(arguments, stdout, stderr));
}
