// tovix-odata: the assistant's fetch engine and code generators on the command line.
#include "OdataCommand.h"

#include "core/CommandExit.h"

#include <QString>
#include <QStringList>

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return tovix::core::FinishOutput(stdout, stderr, "tovix-odata",
                                     tovix::odataapp::RunOdataCommand(arguments, stdout, stderr));
}
