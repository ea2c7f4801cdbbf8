/*
 * Turns an OptionTable into parsed arguments and help text, and writes the standard answers of a
 * program. ParseCommandLine walks the arguments once, looks each option up with findOption and
 * stops at the first usage error. AnswerStandardOptions turns that error, --help or --version into
 * an exit status, so it must see the parsed result before the program acts on any option.
 * FormatOptionTable lays the same table out for --help through synopsis, and UsageError and
 * VersionText write through WriteText in UTF-8.
 */
#include "core/CommandOptions.h"

namespace tovix::core {

namespace {

constexpr int kHelpColumn = 24; // where the option texts start in --help

// Answers the first entry whose long or short name equals name; the empty check keeps an option
// without a short form from matching an empty name.
const CommandOption *findOption(const OptionTable &table, const QString &name)
{
    for (const CommandOption &option : table) {
        if (option.name == name || (!option.shortName.isEmpty() && option.shortName == name))
            return &option;
    }
    return nullptr;
}

QString synopsis(const CommandOption &option)
{
    QString text = option.shortName.isEmpty()
                       ? option.name
                       : option.shortName + QStringLiteral(", ") + option.name;
    if (option.kind == OptionKind::Value)
        text += u' ' + option.valueName;
    else if (option.kind == OptionKind::OptionalValue)
        text += QStringLiteral("[=") + option.valueName + u']';
    return text;
}

} // namespace

CommandOption HelpOption()
{
    return {QStringLiteral("--help"),
            QStringLiteral("-h"),
            {},
            QStringLiteral("show this help"),
            OptionKind::Switch};
}

CommandOption VersionOption()
{
    return {QStringLiteral("--version"),
            {},
            {},
            QStringLiteral("show the version"),
            OptionKind::Switch};
}

QString ParsedCommandLine::value(const QString &name) const
{
    const auto it = values.find(name);
    return it == values.end() ? QString() : it->second;
}

ParsedCommandLine ParseCommandLine(const OptionTable &table, const QStringList &arguments)
{
    ParsedCommandLine parsed;
    bool onlyOperands = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        // The lone "-" and any argument not starting with '-' are operands; once "--" has been
        // seen every later argument is one too, even one starting with '-'.
        if (onlyOperands || !argument.startsWith(u'-') || argument == u"-") {
            parsed.operands.append(argument);
            continue;
        }
        if (argument == u"--") {
            onlyOperands = true;
            continue;
        }
        // Only long options carry a value after "=".
        const qsizetype equals = argument.startsWith(u"--") ? argument.indexOf(u'=') : -1;
        // Example: "--format=json" gives equals 8, name "--format" and value "json"; a short
        // "-f=json" keeps equals at -1, is looked up whole and is reported as an unknown option.
        const QString name = equals < 0 ? argument : argument.left(equals);
        const CommandOption *option = findOption(table, name);
        if (!option) {
            parsed.error = QStringLiteral("unknown option: %1").arg(name);
            return parsed;
        }
        QString value;
        if (equals >= 0) {
            if (option->kind == OptionKind::Switch) {
                parsed.error = QStringLiteral("option %1 takes no value").arg(option->name);
                return parsed;
            }
            value = argument.mid(equals + 1);
        } else if (option->kind == OptionKind::Value) {
            if (i + 1 >= arguments.size()) {
                parsed.error = QStringLiteral("option %1 needs a value").arg(option->name);
                return parsed;
            }
            value = arguments[++i];
        }
        // Stored under the long name whichever form was given, so has("--help") is true after
        // "-h"; a repeated option overwrites, leaving its last value.
        parsed.values[option->name] = value;
    }
    return parsed;
}

QString FormatOptionTable(const OptionTable &table, int indent)
{
    const QString margin(indent, u' ');
    const QString textMargin = margin + QString(kHelpColumn, u' ');
    QString help;
    for (const CommandOption &option : table) {
        const QString head = margin + QStringLiteral("  ") + synopsis(option);
        // An empty help still splits into one empty line, so lines.front() always exists.
        const QStringList lines = option.help.split(u'\n');
        // With indent 0 the texts start at column 24: "  -r, --recursive" is 17 characters, and 17
        // + 2 <= 24, so it is padded to 24 and the text follows on the same line; a head of 23
        // characters or more gets a line of its own.
        if (head.size() + 2 <= textMargin.size()) // two spaces at least, as help2man reads it
            help += head.leftJustified(textMargin.size()) + lines.front() + u'\n';
        else
            help += head + u'\n' + textMargin + lines.front() + u'\n';
        for (qsizetype i = 1; i < lines.size(); ++i)
            help += textMargin + lines[i] + u'\n';
    }
    return help;
}

std::optional<OutputFormat> ParseOutputFormat(const QString &text, QString *error)
{
    if (text == u"text")
        return OutputFormat::Text;
    if (text == u"json")
        return OutputFormat::Json;
    if (error)
        *error = QStringLiteral("unknown format: %1 (use text or json)").arg(text);
    return std::nullopt;
}

QString ProjectVersion()
{
    return QStringLiteral(TOVIX_VERSION);
}

QString VersionText(const QString &program)
{
    return program + u' ' + ProjectVersion() + u'\n';
}

int UsageError(std::FILE *err, const QString &program, const QString &error)
{
    // The one %1 argument fills both places with program and %2 takes the error; err is flushed so
    // the message is written out at once, whatever buffering err has.
    WriteText(
        err, QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n").arg(program, error));
    std::fflush(err);
    return 2;
}

void WriteText(std::FILE *file, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), file);
}

} // namespace tovix::core

namespace tovix::core {

std::optional<int> AnswerStandardOptions(const ParsedCommandLine &parsed, std::FILE *out,
                                         std::FILE *err, const QString &program,
                                         const QString &usage)
{
    // The order decides: a usage error wins over --help, and --help over --version, so "--help
    // --bogus" reports the unknown option with status 2.
    if (!parsed.error.isEmpty())
        return UsageError(err, program, parsed.error);
    if (parsed.has(QStringLiteral("--help"))) {
        WriteText(out, usage);
        return 0;
    }
    if (parsed.has(QStringLiteral("--version"))) {
        WriteText(out, VersionText(program));
        return 0;
    }
    return std::nullopt;
}

} // namespace tovix::core
