// The option table of the command-line programs: parsing and the option list of --help.
#include "core/CommandOptions.h"

#include <gtest/gtest.h>

namespace tovix::core {
namespace {

// Each row gives the long name, the short name, the value name, the help text and the kind. A row
// without a kind, here --recursive, takes no value.
const OptionTable kTable{
    {QStringLiteral("--recursive"), QStringLiteral("-r"), {}, QStringLiteral("recurse")},
    {QStringLiteral("--lang"),
     {},
     QStringLiteral("CODE"),
     QStringLiteral("language"),
     OptionKind::Value},
    {QStringLiteral("--pretty-print"),
     {},
     QStringLiteral("MODE"),
     QStringLiteral("first line\nsecond line"),
     OptionKind::OptionalValue},
};

TEST(CommandOptions, Parsing)
{
    struct Case
    {
        const char *name;
        QStringList arguments;
        QStringList operands;
        std::map<QString, QString> values;
        // An empty error means parsing must succeed. values maps long names to their values, with
        // an empty value for switches and for an absent optional value.
        QString error;
    };
    const Case cases[] = {
        {"mixed",
         {"a", "-r", "--lang", "de", "b"},
         {"a", "b"},
         {{"--recursive", ""}, {"--lang", "de"}},
         {}},
        {"value after =", {"--lang=fr", "a"}, {"a"}, {{"--lang", "fr"}}, {}},
        {"an empty value after =", {"--lang="}, {}, {{"--lang", ""}}, {}},
        {"the value is the next argument, whatever it is",
         {"--lang", "-r"},
         {},
         {{"--lang", "-r"}},
         {}},
        {"the last value wins", {"--lang", "de", "--lang=fr"}, {}, {{"--lang", "fr"}}, {}},
        {"optional value absent", {"--pretty-print", "a"}, {"a"}, {{"--pretty-print", ""}}, {}},
        {"optional value given", {"--pretty-print=2", "a"}, {"a"}, {{"--pretty-print", "2"}}, {}},
        {"- is an operand", {"-", "-r"}, {"-"}, {{"--recursive", ""}}, {}},
        {"-- ends the options", {"--", "-r", "--lang"}, {"-r", "--lang"}, {}, {}},
        {"unknown long option", {"a", "--bogus=1"}, {"a"}, {}, "unknown option: --bogus"},
        {"unknown short option", {"-x"}, {}, {}, "unknown option: -x"},
        {"short options are not bundled", {"-rr"}, {}, {}, "unknown option: -rr"},
        {"a switch takes no value",
         {"--recursive=yes"},
         {},
         {},
         "option --recursive takes no value"},
        {"a value is missing", {"a", "--lang"}, {"a"}, {}, "option --lang needs a value"},
    };
    for (const Case &t : cases) {
        SCOPED_TRACE(t.name);
        const ParsedCommandLine parsed = ParseCommandLine(kTable, t.arguments);
        EXPECT_EQ(parsed.error, t.error);
        // After an error only the message is compared, whatever operands or values were collected.
        if (!t.error.isEmpty())
            continue;
        EXPECT_EQ(parsed.operands, t.operands);
        EXPECT_EQ(parsed.values, t.values);
    }
}

TEST(CommandOptions, HelpListsTheTableAligned)
{
    // Adds an entry longer than the name column, to force its help text onto the next line.
    const OptionTable table = kTable + OptionTable{{QStringLiteral("--write-manual-pages"),
                                                    {},
                                                    QStringLiteral("FOLDER"),
                                                    QStringLiteral("write"),
                                                    OptionKind::Value}};
    // Help text starts at column 24. "  -r, --recursive" is 17 characters and gets 7 spaces of
    // padding. "  --pretty-print[=MODE]" is 23 characters and would leave a single space, so its
    // text, and every further help line, moves to its own line indented by 24 spaces.
    EXPECT_EQ(FormatOptionTable(table),
              QStringLiteral("  -r, --recursive       recurse\n"
                             "  --lang CODE           language\n"
                             // two spaces at least before the text, as help2man reads it
                             "  --pretty-print[=MODE]\n"
                             "                        first line\n"
                             "                        second line\n"
                             "  --write-manual-pages FOLDER\n"
                             "                        write\n"));
}

} // namespace
} // namespace tovix::core
