/*
 * Tests how a script line names another file and how that name becomes a path that is then opened.
 * ReferencedFileName takes the name from one line, and LogicalLineAt joins a statement continued
 * with " _". ReferencedFileOfLine resolves the name against the script's path or through a
 * ReferencedFileRuntime. OpenReferencedFile opens the file, or creates it first, through a
 * ReferencedFileUi. The fake runtime and UI record each call so the tests can check arguments and
 * order. UI texts come from a provider that one test sets and clears again.
 */
#include "language/ReferencedFile.h"

#include "core/UiText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tovix::language;

TEST(ReferencedFileTest, NameOfLine)
{
    struct Case
    {
        const char16_t *line;
        const char16_t *name;
    };
    // A process name without ".txt" gets "process_" in front and ".txt" after, keeping any folder
    // written before it. An unterminated quote, a line with no file-taking keyword, and an empty
    // line give empty. A trailing // comment is dropped, and keywords match in any case. The other
    // keywords and options give the name as written.
    const Case cases[] = {
        {u"include \"common.txt\"", u"common.txt"},
        {u"  Include common.txt // shared", u"common.txt"},
        {u"include \"unterminated", u""},
        {u"process order", u"process_order.txt"},
        {u"process result=\"sub\\order\" x", u"sub\\process_order.txt"},
        {u"Process =\"createorder\"", u"process_createorder.txt"},
        {u"start \"C:\\tools\\Run.VBS\"", u"C:\\tools\\Run.VBS"},
        {u"start notepad.exe", u"notepad.exe"},
        {u"applyguiscript template=\"Fill.vbs\"", u"Fill.vbs"},
        {u"ApplyGuiScript \"fill.vbs\"", u"fill.vbs"},
        {u"pushbutton (1,1) \"Go\" process=\"Order.txt\"", u"Order.txt"},
        {u"CopyText fromFile=\"data.csv\" toText=\"t\"", u"data.csv"},
        {u"CopyText fromTemplate=\"mail.html\" toText=\"t\"", u"mail.html"},
        {u"View (1,1) (2,2) template=\"page.html\"", u"page.html"},
        {u"del F[x]", u""},
        {u"", u""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReferencedFileName(c.line), QString::fromUtf16(c.name))
            << QString::fromUtf16(c.line).toStdString();
}

TEST(ReferencedFileTest, ContinuedLineIsJoined)
{
    const QString text = QStringLiteral("x\rpushbutton (1,1) \"Go\" _\r    process=\"go.txt\"\r");
    // The " _" mark goes, and the next line's leading blanks shrink to one space.
    EXPECT_EQ(LogicalLineAt(text, 1), u"pushbutton (1,1) \"Go\" process=\"go.txt\"");
    NullReferencedFileRuntime runtime;
    // With no runtime, the name resolves beside the script, so "/s/main.txt" gives "/s/go.txt".
    EXPECT_EQ(ReferencedFileOfLine(text, 1, QStringLiteral("/s/main.txt"), runtime),
              QStringLiteral("/s/go.txt"));
    EXPECT_EQ(ReferencedFileOfLine(text, 0, QStringLiteral("/s/main.txt"), runtime), std::nullopt);
}

namespace {

// ResolvesNames follows newRuntime. Each ResolveName call is logged as "kind:name", and only kind
// 10 gets an answer, "/remote/" plus the name. ScriptDirectories returns dirs unchanged.
class FakeRuntime : public ReferencedFileRuntime
{
public:
    bool newRuntime = false;
    std::optional<RuntimeScriptDirectories> dirs;
    QStringList requests;
    bool ResolvesNames() override { return newRuntime; }
    std::optional<QString> ResolveName(const QString &name, int kind) override
    {
        requests << QStringLiteral("%1:%2").arg(kind).arg(name);
        if (kind == 10)
            return QStringLiteral("/remote/") + name;
        return std::nullopt;
    }
    std::optional<RuntimeScriptDirectories> ScriptDirectories() override { return dirs; }
};

} // namespace

TEST(ReferencedFileTest, ResolutionThroughTheRuntime)
{
    const QString line = QStringLiteral("include \"a.txt\"");
    FakeRuntime runtime;
    runtime.newRuntime = true;
    // Only kind 10 is answered with a "/remote/" path, so the name went to the runtime with that
    // kind.
    EXPECT_EQ(ReferencedFileOfLine(line, 0, QStringLiteral("/s/m.txt"), runtime),
              QStringLiteral("/remote/a.txt"));

    // An older runtime: remote names first with kind 10, then every name with kind 9.
    FakeRuntime old;
    EXPECT_EQ(ReferencedFileOfLine(QStringLiteral("include sapwr:x"), 0, {}, old),
              QStringLiteral("/remote/sapwr:x"));
    // The kind 9 request gets nullopt, yet the result is the kind 10 answer, so an empty second
    // answer keeps the first.
    EXPECT_EQ(old.requests, QStringList({"10:sapwr:x", "9:/remote/sapwr:x"}));

    // Directory mode: the first enabled directory (4 down to 1) holding the file wins.
    QTemporaryDir d1, d2;
    QFile f(d1.filePath(QStringLiteral("a.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    FakeRuntime withDirs;
    // Setting dirs turns on the directory lookup. inUse and firstSet each hold four slots.
    withDirs.dirs = RuntimeScriptDirectories{};
    withDirs.dirs->directoryMode = true;
    // Slots 0 and 3 are enabled. Slot 3 (d2) is searched first but holds no a.txt, so d1 in slot 0
    // wins.
    withDirs.dirs->inUse = {true, false, false, true};
    withDirs.dirs->firstSet = {d1.path(), QString(), QString(), d2.path()};
    EXPECT_EQ(ReferencedFileOfLine(line, 0, QStringLiteral("/s/m.txt"), withDirs),
              d1.path() + QStringLiteral("/a.txt"));
    withDirs.dirs->firstSet[0] = QStringLiteral("/nowhere");
    // No enabled folder now holds a.txt, and the answer is d2, the enabled slot searched first.
    EXPECT_EQ(ReferencedFileOfLine(line, 0, QStringLiteral("/s/m.txt"), withDirs),
              d2.path() + QStringLiteral("/a.txt"));
    // Mode off: a directory that begins the script's path.
    withDirs.dirs->directoryMode = false;
    // The script lies in d2 here, so d2/a.txt is expected.
    EXPECT_EQ(ReferencedFileOfLine(line, 0, d2.path() + QStringLiteral("/m.txt"), withDirs),
              d2.path() + QStringLiteral("/a.txt"));
    // Absolute names are final.
    EXPECT_EQ(ReferencedFileOfLine(QStringLiteral("include \"/x/y.txt\""), 0, {}, withDirs),
              QStringLiteral("/x/y.txt"));
}

namespace {

// Records every call as "kind:text", in order. AskYesNo answers with answer.
class FakeUi : public ReferencedFileUi
{
public:
    bool answer = false;
    QStringList log;
    bool AskYesNo(const QString &q) override
    {
        log << QStringLiteral("ask:") + q;
        return answer;
    }
    void ShowMessage(const QString &t) override { log << QStringLiteral("show:") + t; }
    void ReportStatus(StatusKind kind) override
    {
        log << QStringLiteral("status:%1").arg(statusNumber(kind));
    }
    void OpenDocument(const QString &p) override { log << QStringLiteral("open:") + p; }
};

} // namespace

TEST(ReferencedFileTest, OpenFileCreatesWhatIsMissing)
{
    // Three keys get formats whose "%s" takes the folder path, as the expected logs show. Any
    // other key comes back as itself.
    tovix::core::setUiTextProvider([](QStringView key) {
        if (key == u"string_directory_missing")
            return QStringLiteral("missing %s?");
        if (key == u"string_file_not_created")
            return QStringLiteral("not created %s");
        if (key == u"string_directory_created")
            return QStringLiteral("created %s");
        return key.toString();
    });
    QTemporaryDir dir;
    const QString doc = dir.filePath(QStringLiteral("main.txt"));

    FakeUi existing;
    QFile f(doc);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // A file that exists is only opened, with nothing asked or reported. The bare name resolves
    // beside doc.
    EXPECT_TRUE(OpenReferencedFile(QStringLiteral("main.txt"), doc, existing));
    EXPECT_EQ(existing.log, QStringList{QStringLiteral("open:") + doc});

    FakeUi inFolder;
    const QString fresh = dir.filePath(QStringLiteral("new.txt"));
    // A missing file in an existing folder is created without asking, a status is reported, and
    // then it is opened.
    EXPECT_TRUE(OpenReferencedFile(QStringLiteral("new.txt"), doc, inFolder));
    EXPECT_EQ(inFolder.log, QStringList({"status:11", QStringLiteral("open:") + fresh}));
    QFile created(fresh);
    ASSERT_TRUE(created.open(QIODevice::ReadOnly));
    // The new file holds exactly the three bytes shown.
    EXPECT_EQ(created.readAll(), QByteArray("\xEF\xBB\xBF"));

    const QString sub = dir.filePath(QStringLiteral("sub"));
    FakeUi declined;
    EXPECT_FALSE(OpenReferencedFile(sub + QStringLiteral("/x.txt"), doc, declined));
    // A missing folder is asked about first. Declined, a message is shown, false is returned and
    // nothing is created.
    EXPECT_EQ(declined.log, QStringList({"ask:missing " + sub + "?", "show:not created " + sub}));
    EXPECT_FALSE(QDir(sub).exists());

    FakeUi accepted;
    accepted.answer = true;
    // The backslash in the name comes out as "/" in the opened path below.
    EXPECT_TRUE(OpenReferencedFile(sub + QStringLiteral("\\x.txt"), doc, accepted));
    EXPECT_EQ(accepted.log, QStringList({"ask:missing " + sub + "?", "show:created " + sub,
                                         "status:11", "open:" + sub + "/x.txt"}));
    // Clears the provider so later tests do not see these texts.
    tovix::core::setUiTextProvider({});
}
