// The Tovix Script Editor.
#include "core/CommandExit.h"
#include "core/CommandOptions.h"
#include "shell/app/EditorApplication.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace {

using namespace tovix;

core::OptionTable editorOptions()
{
    // Only --self-check belongs to the editor itself; help and version use the shared entries.
    return {
        {QStringLiteral("--self-check"),
         {},
         {},
         QStringLiteral("start, print the resources found (text table, manual) and end;\n"
                        "status 0 when all are there")},
        core::HelpOption(),
        core::VersionOption(),
    };
}

QString usageText()
{
    return QStringLiteral(
               "Usage: tovix-editor [options] [SCRIPT...]\n"
               "The Tovix Script Editor: writes, checks, pretty-prints and activates Tovix\n"
               "scripts. Each SCRIPT is opened; when an editor runs already for this user, the\n"
               "scripts are handed to it and this start ends.\n"
               "\n"
               "Options:\n") +
           core::FormatOptionTable(editorOptions()) +
           QStringLiteral(
               "Qt's own options (-platform NAME, -style NAME, ...) are taken as well.\n"
               "\n"
               "Settings are kept in ~/.config/tovix-editor/, your own command templates in\n"
               "~/.local/share/tovix-editor/mytemplates/.\n");
}

// --help and --version are answered before anything else, without a display; every other
// argument (a script, a Qt option, --self-check) is the editor's. arguments: without the
// program name.
std::optional<int> answerInformation(const QStringList &arguments)
{
    // The first --help, -h or --version met decides the answer; "--" ends the search, so a
    // "--help" after it is left for the editor as a script name.
    for (const QString &argument : arguments) {
        if (argument == u"--")
            break;
        if (argument == u"--help" || argument == u"-h") {
            core::WriteText(stdout, usageText());
            return 0;
        }
        if (argument == u"--version") {
            core::WriteText(stdout, core::VersionText(QStringLiteral("tovix-editor")));
            return 0;
        }
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char **argv)
{
    using namespace tovix;
    QStringList arguments;
    // The arguments are decoded with the local 8-bit encoding only for this search; runEditor gets
    // argc and argv untouched, so Qt can take its own options.
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (const std::optional<int> status = answerInformation(arguments))
        return core::FinishOutput(stdout, stderr, "tovix-editor", *status);
    return tovix::shell::runEditor(argc, argv);
}
