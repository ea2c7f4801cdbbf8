// tovix-check: checks script files and folders from the command line.
#include "CheckCommand.h"
#include "core/CommandLineOutput.h"
#include "core/Startup.h"
#include "language/KeywordOptionsManual.h"
#include "language/PrettyPrinterCommandLine.h"

#include <QString>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    const QStringList arguments = tovix::core::programArguments(argc, argv);
    // The pretty printer and the manual generator have options of their own; the help lists
    // them all.
    if (tovix::language::IsPrettyPrintInvocation(arguments) &&
        (arguments.contains(QStringLiteral("--help")) ||
         arguments.contains(QStringLiteral("-h")))) {
        std::fputs(tovix::check::UsageText().toUtf8().constData(), stdout);
        return 0;
    }
    if (tovix::language::IsPrettyPrintInvocation(arguments)) {
        QString error;
        const auto command = tovix::language::ParsePrettyPrintCommand(arguments, &error);
        if (!command) {
            std::fprintf(stderr, "tovix-check: %s\n", error.toUtf8().constData());
            return 2;
        }
        return tovix::core::FinishOutput(
            stdout, stderr, "tovix-check",
            tovix::language::RunPrettyPrintCommand(*command, stdout, stderr));
    }
    if (arguments.size() == 2 && arguments[0] == u"--write-manual") {
        QString error;
        const int pages = tovix::language::WriteManual(arguments[1], &error);
        if (pages < 0) {
            std::fprintf(stderr, "tovix-check: %s\n", error.toUtf8().constData());
            return 2;
        }
        std::printf("%d pages written\n", pages);
        return 0;
    }
    const tovix::check::ParseResult parsed = tovix::check::ParseArguments(arguments);
    if (!parsed.error.isEmpty()) {
        std::fprintf(stderr, "tovix-check: %s\n%s", parsed.error.toUtf8().constData(),
                     tovix::check::UsageText().toUtf8().constData());
        return 2;
    }
    return tovix::core::FinishOutput(stdout, stderr, "tovix-check",
                                     tovix::check::RunCheck(parsed.options, stdout, stderr));
}
