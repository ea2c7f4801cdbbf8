// The variable usage parser by the rules of each group, and the folder scan with matching.
#include "tools/VariableUsage.h"

#include "ToolsFixture.h"

#include <gtest/gtest.h>

namespace tovix::tools {
namespace {

using testing::ScriptFolder;

// "kind name=value" per usage, in order.
QStringList usages(const char *line)
{
    QStringList out;
    for (const VariableUsage &u : UsagesOfLine(QString::fromUtf8(line)))
        out.append(VariableKindName(u.kind) + u' ' + u.name + u'=' + u.value);
    return out;
}

TEST(VariableUsage, LineRules)
{
    struct Case
    {
        const char *line;
        QStringList expected;
    };
    const Case cases[] = {
        {"Set V[a] \"x\" -uppercase", {u"v_write a=\"x\""_qs}},
        {"if V[a]", {u"v_read a="_qs}},
        {"if V[a=1]", {u"v_read a="_qs}},
        {"pushbutton (1,1) \"x\" V[a=1]", {u"v_read a="_qs}},
        {"Set V[a] \"pre&V[b]\"", {u"v_write a=\"pre&V[b]\""_qs, u"v_read b="_qs}},
        {"link V[a] V[b]", {u"v_write a=&V[b]"_qs}},
        {"// Set V[a] \"1\"", {}},
        {"Set V[a] \"1\" // V[c]", {u"v_write a=\"1\""_qs}},
        {"Set V[a] &V[b] search=\"x\"", {u"v_write a=&V[b] "_qs, u"v_read b="_qs}},
        {"Set text[t] \"a\" \"b\"", {u"t_write t=\"a\" \"b\""_qs}},
        {"if &text[t]", {u"t_read t="_qs}},
        {"CopyText fromText=\"s\" toText=\"t\"", {u"t_write t=fromText=\"s\""_qs, u"t_read s="_qs}},
        {"CopyText -fromClipboard toText=\"t\"", {u"t_write t=-fromClipboard"_qs}},
        // An unquoted argument is not taken from a later option's quotes.
        {"CopyText fromText=src toText=\"dst2\"",
         {u"t_write dst2=fromText=src"_qs, u"t_read src="_qs}},
        {"CompareText text1=a text2=\"b\"", {u"t_read a="_qs, u"t_read b="_qs}},
        {"CompareText text1=\"a\" text2=\"b\"", {u"t_read a="_qs, u"t_read b="_qs}},
        {"ConvertText \"x\" -uppercase", {u"t_read x="_qs, u"t_write x="_qs}},
        // "on" is found inside longer words; the name gets an underscore.
        {"pushbutton (1,1) \"x\" control=\"c1\"", {u"v_write _c1="_qs}},
        // selectfile is listed twice: its usage comes twice.
        {"SelectFile name=\"f\"", {u"v_write f="_qs, u"v_write f="_qs}},
        // "text=" is found inside "buttontext=".
        {"GetFieldAttribute F[x] buttontext=\"bt\"", {u"v_write bt="_qs, u"v_write bt="_qs}},
        {"inputfield (1,1) \"L\" (1,10) size=3 name=\"n\"", {u"v_write n="_qs}},
        // Several variables on one line: each value ends at what follows its own bracket.
        {"Set V[a] \"1\" Set V[b] \"2\" -uppercase",
         {u"v_write a=\"1\""_qs, u"v_write b=\"2\""_qs}},
        {"Set V[a] &V[b] // pattern= V[c]", {u"v_write a=&V[b] "_qs, u"v_read b="_qs}},
        {"Set text[t] &V[x] decimals=2 text[u]",
         {u"v_read x="_qs, u"t_write t=&V[x] "_qs, u"t_write u="_qs}},
        {"link V[a] V[b] //c", {u"v_write a=&V[b]"_qs}},
        // A "=" as a name's first character does not cut it; a later "<" does.
        {"Set V[=a] \"1\"", {u"v_write =a=\"1\""_qs}},
        {"if V[=a<b]", {u"v_read =a="_qs}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(usages(c.line), c.expected)
            << c.line << " gave: " << usages(c.line).join(u" | "_qs).toStdString();
}

TEST(VariableUsage, HugeLineStaysBounded)
{
    // A 2 MB line of open brackets: linear work, names cut.
    const QString line = u"Set V["_qs + QString(2'000'000, u'[');
    const auto found = UsagesOfLine(line);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_LE(found[0].name.size(), kMaxUsageText);
}

TEST(VariableUsage, FolderScanAndMatching)
{
    ScriptFolder folder;
    const QString active = folder.write(u"active.txt"_qs, "Set V[a] \"1\"\n\nSet V[b] \"2\"\n");
    folder.write(u"10_other.txt"_qs, "if V[b]\nif V[A]\n");
    folder.write(u"9_other.txt"_qs, "Set V[a] \"x\"\n");
    folder.write(u"sub/deep.txt"_qs, "Set V[a] \"x\"\n");
    const ScriptUsages own = ScanScriptUsages(active, 1252);
    ASSERT_TRUE(own.read);
    ASSERT_EQ(own.usages.size(), 2u);
    EXPECT_EQ(own.usages[1].line, 3); // empty lines count

    // Numbers compare as numbers; the subfolder is not read.
    const QStringList scripts = FolderScripts(folder.path());
    ASSERT_EQ(scripts.size(), 3);
    EXPECT_TRUE(scripts[0].endsWith(u"9_other.txt"_qs));
    EXPECT_TRUE(scripts[1].endsWith(u"10_other.txt"_qs));

    std::vector<ScriptUsages> kept;
    for (const QString &path : scripts) {
        if (path != active)
            kept.push_back(ScanScriptUsages(path, 1252));
    }
    // Names match case-sensitively; only the selected names when some are selected.
    std::vector<VariableUsage> matched = MatchUsages(kept, {u"a"_qs, u"b"_qs});
    ASSERT_EQ(matched.size(), 2u);
    EXPECT_EQ(matched[0].fileName, u"9_other.txt"_qs);
    EXPECT_EQ(matched[1].name, u"b"_qs);
    matched = MatchUsages(kept, {u"b"_qs});
    ASSERT_EQ(matched.size(), 1u);
    EXPECT_EQ(matched[0].line, 1);

    EXPECT_EQ(UsagesCsv(u"H"_qs, matched, true), u"H\nb;;1;10_other.txt\n"_qs);
    EXPECT_FALSE(ScanScriptUsages(folder.file(u"none.txt"_qs), 1252).read);
}

} // namespace
} // namespace tovix::tools
