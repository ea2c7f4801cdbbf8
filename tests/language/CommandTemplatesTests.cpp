/*
 * Checks the built-in command template table and the insert-text lists: each command has exactly
 * one template, in a fixed menu order, with one to four lines and a unique id that
 * FindCommandTemplate maps back to the same entry. Selected templates are compared character for
 * character, and templates that offer alternatives must open with a choice comment. The system
 * variable and control call lists are checked for their counts, their order, id lookup through
 * FindInsertText and a documentation key for every control call.
 */
#include "language/CommandTemplates.h"
#include "language/Completion.h"

#include <gtest/gtest.h>

#include <set>

using namespace tovix::language;

TEST(CommandTemplatesTest, OneTemplatePerCommandInMenuOrder)
{
    // The order is the menu's, not alphabetical: a second alphabetical run starting at AppendRow
    // follows WindowSize. Splitting on commas keeps names with blanks or slashes, such as "goto /
    // label", as single entries.
    const QStringList expected =
        QStringLiteral(
            "AppendFile,ApplyGuiScript,Box,BoxSize,ButtonSize,CacheFile,Call,CheckDate,CheckBox,"
            "CloseFile,ColumnHeader,ColumnOrder,ColumnSize,ColumnWidth,Comment,Compress,"
            "ConnectHTML,"
            "ConvertText,CopyFile,CopyText,DecimalSeparator,Default,del,Enter,FieldSize,File,"
            "GetFieldAttribute,GetTableAttribute,GlobalTextReplace,goto / label,HistoryUpdate,"
            "if / else / endif,Image,Include,InputField,Leave,Link,ListImage,Mark,Message,"
            "NoDropDownList,NoGroupBox,NoInput,NoLeadingZeros,NoScrollbar,Numerical,Offset,on,"
            "OpenFile,Parameter,PlaySound,pos,Process,ProcessingOption,PushButton,RadioButton,"
            "ReadFile,RemoveFile,RenameFile,Required,Retry On Error,Return,ReturnValues,Screen,"
            "SelectDirectory,SelectFile,Set,SetCursor,StatusMessage,Stop,Tab,Table,TableWidth,"
            "TerminateProcess,Text,TextBox,TextReplace,Tip,Title,TitlePrefix,UpperCase,Using,"
            "VersionNumber,View,WebView,WindowSize,AppendRow,Breakpoint,CallJS,CallJSAsync,CallSQL,"
            "CallVB,CallVBAsync,CallVBS,CallVBSAsync,Clear,ClearCallCache,CloseControl,Column,"
            "CompareText,Control,CreateStructure,CreateTable,Decrypt,DeleteRow,DeleteStructure,"
            "DeleteTable,Disable,DropDownList,Encrypt,GetGridValues,Icon,IgnoreWarning,InsertRow,"
            "LocalValueHelp,NoAreaResize,NoTypeAheadSearch,ReadRow,ReplaceText,RfcConnect,"
            "SaveControl,SearchHelp,SearchText,SetActiveTab,SetLeftTab,Sort,Start,TitleSuffix,"
            "UpdateRow,WindowPosition")
            .split(u',');
    const auto all = CommandTemplates();
    // ASSERT rather than EXPECT, because the loop below indexes expected by the position in all
    // and would read past its end if the sizes differed.
    ASSERT_EQ(all.size(), size_t(expected.size()));
    std::set<int> ids;
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].name, expected[int(i)]);
        EXPECT_GE(all[i].lines.size(), 1);
        // The name is streamed so a failure shows which template has too many lines.
        EXPECT_LE(all[i].lines.size(), 4) << all[i].name.toStdString();
        ids.insert(all[i].commandId);
        // Addresses are compared, not contents, so the lookup must return a pointer into the same
        // storage that CommandTemplates() exposes.
        EXPECT_EQ(FindCommandTemplate(all[i].commandId), &all[i]);
    }
    // A set keeps each id once, so equal sizes mean no two templates share a command id.
    EXPECT_EQ(ids.size(), all.size());
    // The ids just below the first template id and just past the last one must find nothing; with
    // N templates, kFirstTemplateCommandId + N is the first id out of range.
    EXPECT_EQ(FindCommandTemplate(kFirstTemplateCommandId - 1), nullptr);
    EXPECT_EQ(FindCommandTemplate(kFirstTemplateCommandId + int(all.size())), nullptr);
}

// Trailing blanks, double blanks, tab indentation and odd spellings such as "SearcHhelp" are part
// of the expected text and must match exactly.
TEST(CommandTemplatesTest, QuotedTemplatesAreExact)
{
    struct Case
    {
        const char *name;
        QStringList lines;
    };
    // The file commands share a four-line shape: the command, a test of Q[ok], a comment for the
    // failure case and endif.
    const Case cases[] = {
        {"AppendFile",
         {"AppendFile \"filename\" varnam1 varname2 varname3 ... ", "if not Q[ok]",
          "  // append not done", "endif"}},
        {"CheckDate", {"CheckDate \"date\"", "if not Q[ok]", "\t//Wrong date", "endif"}},
        {"OpenFile", {"OpenFile \"filename\"", "if not Q[ok]", "  //open not done", "endif"}},
        {"ReadFile",
         {"ReadFile \"filename\" varnam1 varname2 varname3 ... ", "if not Q[ok]",
          "  // end of file", "endif"}},
        {"RemoveFile",
         {"RemoveFile \"filename\"", "if not Q[ok]", "  // remove not done", "endif"}},
        {"RenameFile",
         {"RenameFile oldname=\"sourcefile\"  newname=\"destinationfile\"", "if not Q[ok]",
          "  // rename not done", "endif"}},
        {"InputField",
         {"InputField (row1,col1) \"label\" (row2,col2) size=\"n\" name=\"varname\" "
          "techname=\"XXXX-NNNNN\""}},
        {"PushButton",
         {"PushButton (row,column) \"Pushbutton text\" \"fcode\" process=\"...\"  // or: "
          "(toolbar)"}},
        {"if / else / endif",
         {"if Q[Transaction=xxxx]    // or: if V[varname=value]  or: if F[field] or: if "
          "Q[role=rolename] ...",
          "endif"}},
        {"Screen", {"Screen program.screennumber"}},
        {"Call",
         {"Call \"funcname\" In.Name1=\"par1\" In.Name2=\"par2\" ... Out.Name1=\"par1\" "
          "Out.Name2=\"par2\" ... Table.Name1=\"tab1\" "}},
        {"Parameter",
         {"Parameter PNAME  \"Defaultvalue\"  //  tip: use upper case names. A default value "
          "is optional"}},
        {"Using", {"  using PNAME = [fieldname]"}},
        {"Stop",
         {"Stop             //stop the interpretation of the remaining part of the script"}},
        {"VersionNumber",
         {"VersionNumber n    // for SAPWR caching. Increase it after you changed scripts"}},
        {"NoScrollbar",
         {"NoScrollbar     // All scrollable areas within the screen become non-scrollable"}},
        {"HistoryUpdate", {"HistoryUpdate F[field] off / on"}},
        {"ReadRow",
         {"ReadRow V[strname] table=V[tabname] index=k // key=keystring match=V[strmatch] "}},
        {"Encrypt", {"Encrypt V[varname] key=\"mykey\" to=V[varname2] "}},
        {"SearchHelp", {"SearcHhelp"}},
        {"CallVB", {"CallVB"}},
    };
    for (const Case &c : cases) {
        const CommandTemplate *t = FindCommandTemplateByName(QString::fromUtf8(c.name));
        // ASSERT_NE leaves the whole test on the first unknown name, since the next line would
        // dereference a null pointer.
        ASSERT_NE(t, nullptr) << c.name;
        EXPECT_EQ(t->lines, c.lines) << c.name;
    }
}

TEST(CommandTemplatesTest, AlternativesStartWithTheChoiceLine)
{
    // Each of these templates lists alternative formats, so it needs the choice line plus at least
    // two format lines.
    for (const char *name : {"NoInput", "NoLeadingZeros", "Numerical", "RadioButton", "Set",
                             "SetCursor", "Tab", "Text", "UpperCase", "Link"}) {
        const CommandTemplate *t = FindCommandTemplateByName(QString::fromUtf8(name));
        ASSERT_NE(t, nullptr) << name;
        // Link's choice line is worded differently from the others, so it gets its own expected
        // text.
        const QString expected = QString::fromUtf8(name) == u"Link"
                                     ? QStringLiteral("// please choose right format:")
                                     : QStringLiteral("// Please choose the right format:");
        EXPECT_EQ(t->lines.first(), expected) << name;
        EXPECT_GE(t->lines.size(), 3) << name;
    }
    EXPECT_TRUE(FindCommandTemplateByName(u"RadioButton")
                    ->lines.last()
                    .endsWith(u"// to define an Entravo variable"));
}

TEST(CommandTemplatesTest, SystemVariablesAndControlCallsHaveIds)
{
    const auto vars = SystemVariables();
    // The counts are exact, so adding or removing a variable or a control call means updating 39
    // and 40 here.
    ASSERT_EQ(vars.size(), 39u);
    EXPECT_EQ(vars.front().text, u"&V[_user]");
    EXPECT_EQ(vars.front().description, u"user's name (e.g. BAKER)");
    EXPECT_EQ(vars.back().text, u"&V[today...]");
    // Looking up the sixth variable's id must give back the _database entry, which also fixes the
    // list's order at that position.
    EXPECT_EQ(FindInsertText(vars[5].commandId)->text, u"&V[_database]");

    const auto calls = ControlInterfaceCalls();
    ASSERT_EQ(calls.size(), 40u);
    EXPECT_EQ(calls.back().text,
              u"CallVBAsync mirelo.tovix.windowSendKeys mykeys:=\"{TAB} {ENTER}\"");
    EXPECT_EQ(FindInsertText(calls.front().commandId)->text,
              u"CallVBAsync found = mirelo.GridControl.ClickCell row:= column:=");
    // The 40 control calls use ids from kFirstControlCallCommandId on, so the id 40 past the first
    // finds nothing.
    EXPECT_EQ(FindInsertText(kFirstControlCallCommandId + 40), nullptr);
    // Every control call names its documentation key.
    for (const InsertText &call : calls)
        EXPECT_TRUE(ControlCallDocumentationKey(call.text).startsWith(u"mirelo."))
            << call.text.toStdString();
}
