// tovix-check: checks script files and folders from the command line.
#include "CheckCommand.h"

#include <QString>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const tovix::check::ParseResult parsed = tovix::check::ParseArguments(arguments);
    if (!parsed.error.isEmpty()) {
        std::fprintf(stderr, "tovix-check: %s\n%s", parsed.error.toUtf8().constData(),
                     tovix::check::UsageText().toUtf8().constData());
        return 2;
    }
    return tovix::check::RunCheck(parsed.options, stdout, stderr);
}
