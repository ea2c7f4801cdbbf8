// The include scanner on real folders: three levels, loops, a missing file, an include served
// over http by a real server on 127.0.0.1, the depth rules, copy and merge.
#include "tools/IncludeScanner.h"
#include "tools/ScriptReading.h"

#include "support/ChildProcess.h"
#include "ToolsFixture.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <chrono>

namespace tovix::tools {
namespace {

using testing::ScriptFolder;

QStringList linesOf(const QByteArray &text)
{
    return QString::fromUtf8(text).split(u'\n');
}

// The tree as "depth:kind:text" lines, in order.
QStringList shape(const IncludeTree &tree)
{
    QStringList out;
    for (const IncludeEntry &e : tree.entries)
        out.append(QStringLiteral("%1:%2:%3").arg(e.depth).arg(int(e.kind)).arg(e.text));
    return out;
}

IncludeTree scan(const ScriptFolder &folder, const QString &root, int depth = 4,
                 IncludeFetcher fetch = {})
{
    QFile f(folder.file(root));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    IncludeScanOptions o(1252);
    o.depthLimit = depth;
    o.fetch = std::move(fetch);
    return ScanIncludes(folder.file(root), linesOf(f.readAll()), o);
}

constexpr int kExt = int(IncludeEntryKind::ExternalScript);

TEST(IncludeScanner, ThreeLevelsLoopsAndMissingFile)
{
    ScriptFolder folder;
    folder.write(u"root.txt"_qs, "include \"Level1.txt\"\ninclude \"missing.txt\"\n"
                                 "include \"root.txt\"\n");
    folder.write(u"level1.txt"_qs, "include \"sub\\level2.txt\"\n");
    folder.write(u"sub/level2.txt"_qs, "include \"level3.txt\"\n");
    folder.write(u"sub/level3.txt"_qs, "// end\n");
    const IncludeTree tree = scan(folder, u"root.txt"_qs);
    const QString root = folder.file(u"root.txt"_qs);
    EXPECT_EQ(shape(tree),
              (QStringList{u"0:2:"_qs + root, QStringLiteral("1:%1:level1.txt").arg(kExt),
                           QStringLiteral("2:%1:sub\\level2.txt").arg(kExt),
                           QStringLiteral("3:%1:level3.txt").arg(kExt),
                           QStringLiteral("1:%1:missing.txt").arg(kExt),
                           // a script including itself: one child, nothing below it
                           QStringLiteral("1:%1:root.txt").arg(kExt)}));
    // The third level resolves against its parent's folder, found through the ancestors.
    EXPECT_EQ(ResolveEntryPath(tree, 3), folder.file(u"sub/level3.txt"_qs));
    EXPECT_TRUE(DetailsOfPath(ResolveEntryPath(tree, 3)).exists);
    EXPECT_FALSE(DetailsOfPath(ResolveEntryPath(tree, 4)).exists);
    EXPECT_TRUE(DetailsOfPath(ResolveEntryPath(tree, 4)).encoding.isEmpty());
}

TEST(IncludeScanner, DepthLimitAndMutualIncludes)
{
    ScriptFolder folder;
    folder.write(u"a.txt"_qs, "include \"b.txt\"\n");
    folder.write(u"b.txt"_qs, "include \"a.txt\"\n");
    // A pair including each other: a chain that stops at the depth limit.
    IncludeTree tree = scan(folder, u"a.txt"_qs);
    ASSERT_EQ(tree.entries.size(), 5u);
    EXPECT_EQ(tree.entries.back().depth, 4);
    // Depth 0 and a non-numeric depth give the root alone.
    EXPECT_EQ(scan(folder, u"a.txt"_qs, 0).entries.size(), 1u);
    EXPECT_EQ(ParseDepthLimit(u"abc"_qs), 0);
    EXPECT_EQ(ParseDepthLimit(u"7"_qs), 7);
    // A chain 1000 deep ends, bounded by the entry cap as well.
    tree = scan(folder, u"a.txt"_qs, 1000);
    EXPECT_EQ(tree.entries.size(), 1001u);
}

TEST(IncludeScanner, SelfIncludeUnderManySpellingsIsOneFile)
{
    ScriptFolder folder;
    folder.write(u"sub/keep.txt"_qs, "x\n");
    const QString absolute = folder.file(u"s.txt"_qs);
    QByteArray script;
    for (const QString &name :
         {u"s.txt"_qs, u"./s.txt"_qs, u".\\s.txt"_qs, u"S.TXT"_qs, u"sub/../s.txt"_qs,
          u"sub\\..\\s.txt"_qs, u"./sub/./../s.txt"_qs, absolute, u".//s.txt"_qs, u"link.txt"_qs})
        script += "include \"" + name.toUtf8() + "\"\n";
    folder.write(u"s.txt"_qs, script + QByteArray(20000, 'x') + '\n');
    ASSERT_TRUE(QFile::link(absolute, folder.file(u"link.txt"_qs)));
    // Every spelling names the script itself: one child, nothing below it, and the listing
    // holds the script once.
    const IncludeTree tree = scan(folder, u"s.txt"_qs);
    ASSERT_EQ(tree.entries.size(), 2u) << shape(tree).join(u'\n').toStdString();
    EXPECT_EQ(tree.entries[1].text, u"s.txt"_qs);
    EXPECT_EQ(tree.scanListing.count(u"include"_qs), 10);

    // A file reached from two scripts under two spellings sits under both, but its lines
    // are listed once.
    folder.write(u"r.txt"_qs, "include \"a.txt\"\ninclude \"./b.txt\"\n");
    folder.write(u"a.txt"_qs, "include \"c.txt\"\n");
    folder.write(u"b.txt"_qs, "include \"sub/../c.txt\"\n");
    folder.write(u"c.txt"_qs, "only in c\n");
    const IncludeTree shared = scan(folder, u"r.txt"_qs);
    EXPECT_EQ(shared.entries.size(), 5u);
    EXPECT_EQ(shared.scanListing.count(u"only in c"_qs), 1);
}

TEST(IncludeScanner, FileReadLineByLineGivesTheTreeAndListingOfItsLines)
{
    ScriptFolder folder;
    folder.write(u"a.txt"_qs, "Include \"b.txt\"\r\n");
    folder.write(u"b.txt"_qs, "x\r\n");
    const QString root = folder.write(
        u"r.txt"_qs,
        "  Include \"A.txt\"\r\n\r\npushbutton (1,1) \"Go\" _\r\n   process=\"in.txt\" _\r\n"
        "\r\n\tSet V[x] \"Y\"\r\nstart \"t.vbs\" _");
    const ScriptText text = ReadScriptText(root, 1252);
    ASSERT_TRUE(text.ok);
    IncludeScanOptions o(1252);
    const IncludeTree lines = ScanIncludes(root, SplitScriptLines(text.text), o);
    IncludeTree file;
    QString error;
    ASSERT_TRUE(ScanIncludesOfFile(root, o, file, &error));
    EXPECT_EQ(shape(file), shape(lines));
    EXPECT_EQ(file.scanListing, lines.scanListing);
    EXPECT_EQ(file.entries.size(), 5u) << shape(file).join(u'\n').toStdString();
    EXPECT_FALSE(ScanIncludesOfFile(folder.file(u"none.txt"_qs), o, file, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(IncludeScanner, LineRules)
{
    struct Case
    {
        const char *line;
        bool root;
        std::vector<std::pair<QString, IncludeEntryKind>> expected;
    };
    const Case cases[] = {
        {"include \"x.txt\"", true, {{u"x.txt"_qs, IncludeEntryKind::ExternalScript}}},
        {"process name= ab cd", true, {{u"process_ab.txt"_qs, IncludeEntryKind::ExternalScript}}},
        {"start \"tool.vbs\"", true, {{u"tool.vbs"_qs, IncludeEntryKind::VisualBasicScript}}},
        {"start \"x.exe\"", true, {{u"x.exe"_qs, IncludeEntryKind::OtherFile}}},
        {"applyguiscript \"g.vbs\"", true, {{u"g.vbs"_qs, IncludeEntryKind::VisualBasicScript}}},
        {"control (1,1) progid=\"shell.explorer\"",
         true,
         {{u"shell.explorer"_qs, IncludeEntryKind::ActiveXControl}}},
        {"pushbutton (1,1) \"ok\" process=\"in.txt\"",
         true,
         {{u"in.txt"_qs, IncludeEntryKind::InputScript}}},
        // The call statements count only in their process= form, and only below the root.
        {"callvbs x process=\"p.txt\"", false, {{u"p.txt"_qs, IncludeEntryKind::InputScript}}},
        {"callvbs x process=\"p.txt\"", true, {}},
        {"  // include \"x.txt\"", true, {}},
    };
    for (const Case &c : cases) {
        std::vector<std::pair<QString, IncludeEntryKind>> found;
        for (const FoundReference &r : ReferencesOfLine(QString::fromUtf8(c.line), c.root))
            found.emplace_back(r.name, r.kind);
        EXPECT_EQ(found, c.expected) << c.line;
    }
}

TEST(IncludeScanner, LowerCasedContinuedAndDuplicateReferences)
{
    ScriptFolder folder;
    // .VBS in capitals is lower-cased first; a continued pushbutton whose process option
    // stands on the next line; the same include twice is listed once.
    folder.write(u"r.txt"_qs, "Start \"Tool.VBS\"\npushbutton (1,1) \"Go\" _\n"
                              "   process=\"in.txt\"\ninclude \"c.txt\"\nINCLUDE \"C.TXT\"\n");
    folder.write(u"c.txt"_qs, "x\n");
    folder.write(u"other.txt"_qs, "include \"c.txt\"\ninclude \"r2.txt\"\n");
    const IncludeTree tree = scan(folder, u"r.txt"_qs);
    ASSERT_EQ(tree.entries.size(), 4u);
    EXPECT_EQ(tree.entries[1].kind, IncludeEntryKind::VisualBasicScript);
    EXPECT_EQ(tree.entries[1].text, folder.file(u"tool.vbs"_qs));
    EXPECT_EQ(tree.entries[2].kind, IncludeEntryKind::InputScript);
    EXPECT_EQ(tree.entries[3].text, u"c.txt"_qs);
    // The lower-cased name still finds the file "c.txt"; a file named in capitals on disk
    // is found ignoring case.
    folder.write(u"Upper.txt"_qs, "y\n");
    folder.write(u"u.txt"_qs, "include \"UPPER.txt\"\n");
    const IncludeTree upper = scan(folder, u"u.txt"_qs);
    EXPECT_TRUE(DetailsOfPath(ResolveEntryPath(upper, 1)).exists);
}

TEST(IncludeScanner, ListingCopyAndMerge)
{
    ScriptFolder folder;
    folder.write(u"r.txt"_qs, "Include \"A.txt\"\n\n  Set V[x] \"Y\"\n");
    folder.write(u"a.txt"_qs, "\xEF\xBB\xBFLine One\n\nLine Two\n");
    IncludeTree tree = scan(folder, u"r.txt"_qs);
    EXPECT_EQ(tree.scanListing,
              u"r.txt\n0001\tinclude \"a.txt\"\n0002\t\n0003\tset v[x] \"y\"\n0004\t\n\n"_qs +
                  folder.file(u"a.txt"_qs) + u"\n0001\tline one\n0002\tline two\n\n"_qs);

    // Nothing checked: copies nothing and reports 0 and 0.
    ScriptFolder target;
    CopyOutcome copy = CopyIncludedFiles(tree, target.path(), true);
    EXPECT_TRUE(copy.targetOk);
    EXPECT_EQ(copy.copied + copy.failed, 0);
    EXPECT_FALSE(CopyIncludedFiles(tree, target.file(u"none"_qs), false).targetOk);
    copy = CopyIncludedFiles(tree, target.path(), false);
    EXPECT_EQ(copy.copied, 2);
    EXPECT_TRUE(QFileInfo::exists(target.file(u"a.txt"_qs)));
    // Copying into the scripts' own folder must not lose them.
    copy = CopyIncludedFiles(tree, folder.path(), false);
    EXPECT_EQ(copy.copied, 2);
    EXPECT_EQ(QFileInfo(folder.file(u"a.txt"_qs)).size(), 22); // signature and three lines

    const QString merged = target.file(u"merged.txt"_qs);
    QString error;
    ASSERT_TRUE(MergeIncludedFiles(tree, merged, false, IncludeScanOptions(1252), &error))
        << error.toStdString();
    QFile m(merged);
    ASSERT_TRUE(m.open(QIODevice::ReadOnly));
    const QByteArray bytes = m.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBFr.txt\r\n0001\tinclude \"a.txt\"\r\n"));
    EXPECT_FALSE(bytes.contains("Line"));
    EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n"));

    // Only checked entries: the child alone.
    SetCheckedWithDescendants(tree, 1, true);
    EXPECT_EQ(MergeListingOfChecked(tree, IncludeScanOptions(1252)),
              folder.file(u"a.txt"_qs) + u"\n0001\tline one\n0002\tline two\n\n"_qs);
}

// A real HTTP server on 127.0.0.1, started by the test.
class HttpServer
{
public:
    explicit HttpServer(const QString &folder)
        : m_process("/usr/bin/python3", {"-u", "-m", "http.server", "0", "--bind", "127.0.0.1",
                                         "--directory", folder.toStdString()})
    {
        const std::string line = m_process.line(std::chrono::seconds(10));
        const QRegularExpression port(u"port (\\d+)"_qs);
        const auto match = port.match(QString::fromStdString(line));
        EXPECT_TRUE(match.hasMatch()) << line;
        m_port = match.captured(1).toInt();
    }
    int port() const { return m_port; }

private:
    tovix::testing::ChildProcess m_process;
    int m_port = 0;
};

TEST(IncludeScanner, HttpIncludeIsFetchedAndScanned)
{
    ScriptFolder served;
    served.write(u"remote.txt"_qs, "include \"second.txt\"\n");
    HttpServer server(served.path());
    ASSERT_GT(server.port(), 0);
    ScriptFolder folder;
    const QString url = QStringLiteral("http://127.0.0.1:%1/remote.txt").arg(server.port());
    folder.write(u"r.txt"_qs, ("include \"" + url + "\"\n").toUtf8());
    const IncludeTree tree = scan(folder, u"r.txt"_qs);
    ASSERT_EQ(tree.entries.size(), 3u);
    EXPECT_EQ(tree.entries[1].text, url);
    // The fetched script's include is listed below it; it resolves against the address.
    EXPECT_EQ(ResolveEntryPath(tree, 2),
              QStringLiteral("http://127.0.0.1:%1/second.txt").arg(server.port()));
    EXPECT_TRUE(tree.scanListing.contains(u"0001\tinclude \"second.txt\""_qs));
    // A URL entry counts as a failed copy.
    ScriptFolder target;
    const CopyOutcome copy = CopyIncludedFiles(tree, target.path(), false);
    EXPECT_EQ(copy.failed, 2);
}

TEST(IncludeScanner, HttpServerThatNeverAnswersOrSendsTooMuchIsBounded)
{
    // One server that accepts and never answers, one that sends without end.
    tovix::testing::ChildProcess servers(
        "/usr/bin/python3", {"-u", "-c",
                             "import socket,threading\n"
                             "def serve(s,endless):\n"
                             "  while True:\n"
                             "    c,_=s.accept()\n"
                             "    def talk(c=c):\n"
                             "      try:\n"
                             "        c.recv(4096)\n"
                             "        if endless:\n"
                             "          c.sendall(b'HTTP/1.0 200 OK\\r\\n\\r\\n')\n"
                             "          while True: c.sendall(b'x'*65536)\n"
                             "        else:\n"
                             "          threading.Event().wait()\n"
                             "      except Exception: pass\n"
                             "    threading.Thread(target=talk,daemon=True).start()\n"
                             "a=socket.socket(); a.bind(('127.0.0.1',0)); a.listen()\n"
                             "b=socket.socket(); b.bind(('127.0.0.1',0)); b.listen()\n"
                             "print(a.getsockname()[1], b.getsockname()[1])\n"
                             "threading.Thread(target=serve,args=(a,False),daemon=True).start()\n"
                             "serve(b,True)\n"});
    const QStringList ports =
        QString::fromStdString(servers.line(std::chrono::seconds(10))).split(u' ');
    ASSERT_EQ(ports.size(), 2);
    UrlFetchLimits limits;
    limits.totalTimeout = std::chrono::milliseconds(1500);
    limits.maxBytes = 1 << 20;
    const UrlFetchResult silent =
        FetchUrl(QStringLiteral("http://127.0.0.1:%1/x.txt").arg(ports[0]), limits);
    EXPECT_FALSE(silent.body.has_value());
    const UrlFetchResult flood =
        FetchUrl(QStringLiteral("http://127.0.0.1:%1/x.txt").arg(ports[1]), limits);
    EXPECT_FALSE(flood.body.has_value());
    EXPECT_TRUE(flood.error.contains(u"bytes"_qs)) << flood.error.toStdString();
    // Other schemes are not fetched.
    EXPECT_FALSE(FetchUrl(u"file:///etc/passwd"_qs, limits).body.has_value());
}

} // namespace
} // namespace tovix::tools
