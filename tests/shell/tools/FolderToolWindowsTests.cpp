// The folder tool windows with real widgets and real workers: search, folder check, the
// compare-files window with its backup list, and the side-by-side compare window.
#include "core/Settings.h"
#include "core/UiText.h"
#include "shell/base/ResultListView.h"
#include "shell/base/ShellSettings.h"
#include "shell/base/ToolWindows.h"
#include "shell/tools/CompareWindow.h"
#include "shell/tools/DialogComparefiles.h"
#include "shell/tools/DialogMultiSyntaxcheck.h"
#include "shell/tools/DialogSearching.h"
#include "shell/tools/DialogVariables.h"
#include "shell/tools/DialogVarIncludes.h"
#include "shell/tools/TreeOfElementsDialog.h"

#include <Qsci/qsciscintilla.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace tovix::shell::test {
namespace {

// Fixture for the tool windows built directly, without an editor window: loaded core settings
// wrapped in ShellSettings, a tool window registry, a temporary folder for script files, and two
// strings the stub services read and write.
class FolderToolWindowsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Settings are loaded first and the code page written after, so every test runs with 1252
        // whatever the loaded settings held.
        core.LoadSettings();
        settings.writeNumber(core::setting::kAnsiCodePage, 1252);
        // Without a valid temporary folder every later write() would target a bad path, so the
        // test stops here.
        ASSERT_TRUE(dir.isValid());
    }
    // Writes a file below the temporary folder and returns its full path, so tests can use it as
    // the active script or put it into an edit field. Names with subfolders such as "sub/b.txt"
    // get their folder made first. A failed open is only recorded as a failure, so the test goes
    // on.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.path() + u'/' + name;
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Stub services for the windows. Both lambdas capture the fixture, so activeScriptPath returns
    // the value `active` holds at call time, not at construction, and openAt records its call as
    // "path:line:column:length" in `opened` instead of opening anything.
    ToolWindowServices services()
    {
        ToolWindowServices s;
        s.activeScriptPath = [this] { return active; };
        s.openAt = [this](const QString &path, int line, int column, int length) {
            opened = QStringLiteral("%1:%2:%3:%4").arg(path).arg(line).arg(column).arg(length);
        };
        return s;
    }

    core::Settings core;
    // Declared after `core`, which it wraps, so `core` exists first; no profile store is given.
    ShellSettings settings{core, nullptr};
    ToolWindows registry;
    QTemporaryDir dir;
    // Empty means there is no active script.
    QString active;
    // Stays empty until a window calls openAt; the URL test relies on that to prove nothing went
    // to the file opener.
    QString opened;
};

TEST_F(FolderToolWindowsTest, SearchWindowListsRowsAndSummary)
{
    // The expected four occurrences add up as two from "aaa", one from "x aa" and one from
    // sub/b.txt.
    write(u"a.txt"_qs, "aaa\nx aa\n");
    write(u"sub/b.txt"_qs, "aa\n");
    active = dir.path() + u"/a.txt"_qs;
    DialogSearching window(settings, registry, services());
    window.show();
    // The button takes the active script's folder, which ends in a slash as the next check shows.
    QTest::mouseClick(window.findChild<QPushButton *>(u"useActiveFolder"_qs), Qt::LeftButton);
    EXPECT_EQ(window.folder()->text(), dir.path() + u'/');
    window.findWhat()->setText(u"aa"_qs);
    // Without subfolders sub/b.txt would not be searched and the summary would count one file.
    window.subfolders()->setChecked(true);
    // The spy is made before Return starts the search, so a fast worker cannot emit before
    // anything listens.
    QSignalSpy done(&window, &DialogSearching::searchFinished);
    QTest::keyClick(window.findWhat(), Qt::Key_Return);
    // The search runs on a worker; waiting for its signal with a 10 s limit keeps a hung worker
    // from hanging the test.
    ASSERT_TRUE(done.wait(10000));
    EXPECT_EQ(window.list()->rows().rowCount(), 4);
    EXPECT_EQ(window.statusText(), u"Occured 4 times, in 2 files. 2 files searched."_qs);
    // A double click opens the file with the occurrence selected.
    const QModelIndex first = window.list()->model()->index(0, 0);
    // The view may show rows sorted, so the displayed row 0 is mapped back to its source row
    // before it is activated.
    emit window.list()->rowActivated(window.list()->sourceRow(first.row()));
    // openAt's last field is the selection length: searching "aa" selects two characters, so the
    // record ends in ":2".
    EXPECT_TRUE(opened.endsWith(u":2"_qs)) << opened.toStdString();

    // A bad filename pattern is a message, not a search.
    window.namePattern()->setText(u"(["_qs);
    // "([" does not compile as a regular expression, so startSearch leaves no search running and
    // puts the reason into the status text.
    window.startSearch();
    EXPECT_FALSE(window.isSearching());
    EXPECT_TRUE(window.statusText().contains(u"not a valid regular expression"_qs));
}

TEST_F(FolderToolWindowsTest, FolderCheckWindowListsErrorsAndSummary)
{
    // The expected summary has two errors in one file, so both rows come from a.txt and b.txt
    // checks without errors.
    write(u"a.txt"_qs, "badword\nif V[x]\n");
    write(u"b.txt"_qs, "del F[x]\n");
    DialogMultiSyntaxcheck window(settings, registry, services());
    window.show();
    // The folder is typed without a trailing slash, unlike the one the search window fills in.
    window.folder()->setText(dir.path());
    QSignalSpy done(&window, &DialogMultiSyntaxcheck::checkFinished);
    // The spy already listens before start(), for the same reason as in the search test.
    window.start();
    ASSERT_TRUE(done.wait(10000));
    EXPECT_EQ(window.list()->rows().rowCount(), 2);
    EXPECT_EQ(window.statusText(), u"Syntaxerrors: 2 , in 1 files. 2 files checked."_qs);
}

TEST_F(FolderToolWindowsTest, CompareFilesFallsBackToTheOwnCompareWindow)
{
    // The two backups carry date and time stamps in their names; the newer one differs from A.txt
    // only in its second line.
    active = write(u"A.txt"_qs, "line 1\nline 2 changed\nline 3\n");
    write(u"A.txt.20240305.140709.bak"_qs, "line 1\nline 2\nline 3\n");
    write(u"A.txt.20230101.080000.bak"_qs, "old\n");
    DialogComparefiles window(settings, registry, services());
    QString message;
    window.showMessage = [&](const QString &text, const QString &) { message = text; };
    QStringList started;
    window.startProgram = [&](const QString &program, const QStringList &arguments) {
        started = QStringList{program} + arguments;
        return true;
    };
    // Compare with an empty base: the not-found message.
    EXPECT_EQ(window.compare(), DialogComparefiles::CompareResult::NotFound);
    EXPECT_EQ(message, u"File(s) not found!"_qs);

    // Takes the active script and lists its ".bak" files; the stamp 20240305.140709 appears as
    // "05.03.2024 14:07", day first and without seconds.
    window.useActiveScript();
    ASSERT_EQ(window.backups().size(), 2u);
    EXPECT_EQ(window.list()->rows().cell(1, 1), u"05.03.2024 14:07"_qs);
    // Choosing a listed backup puts its full path into the base field.
    window.chooseBackup(1);
    EXPECT_EQ(window.baseEdit()->text(), dir.path() + u"/A.txt.20240305.140709.bak"_qs);

    // A configured program that exists is started with both paths as arguments.
    settings.writeText(core::setting::kCompareToolParameters, u"\"/bin/true\" -a %1 %2"_qs);
    EXPECT_EQ(window.compare(), DialogComparefiles::CompareResult::ProgramStarted);
    // Expected call: /bin/true, -a, the backup path for %1, the active script for %2. startProgram
    // is stubbed, so nothing runs.
    EXPECT_EQ(started, (QStringList{u"/bin/true"_qs, u"-a"_qs, window.baseEdit()->text(), active}));
    // None that can be started: the editor's own compare window.
    settings.writeText(core::setting::kCompareToolParameters, u"\"/nonexistent/diff\" %1 %2"_qs);
    ASSERT_EQ(window.compare(), DialogComparefiles::CompareResult::OwnWindow);
    CompareWindow *compare = window.lastCompareWindow();
    ASSERT_NE(compare, nullptr);
    // Only the second line differs between backup and script; leftFirst counts lines from zero, so
    // that change starts at 1.
    ASSERT_EQ(compare->diff().changes.size(), 1u);
    EXPECT_EQ(compare->diff().changes[0].leftFirst, 1);
    compare->window()->close();
}

TEST_F(FolderToolWindowsTest, OwnCompareWindowKeepsItsPlacement)
{
    // With window states saved, closing the compare window stores its placement in the profile.
    settings.writeNumber(core::setting::kSaveWindowStates, 1);
    // An empty parameter line means no external program, so compare() goes straight to its own
    // window.
    settings.writeText(core::setting::kCompareToolParameters, QString()); // no program
    DialogComparefiles window(settings, registry, services());
    window.baseEdit()->setText(write(u"a.txt"_qs, "x\n"));
    window.revisedEdit()->setText(write(u"b.txt"_qs, "y\n"));
    ASSERT_EQ(window.compare(), DialogComparefiles::CompareResult::OwnWindow);
    QWidget *host = window.lastCompareWindow()->window();
    // The compare widget lives inside a separate top-level tool window; the size checks apply to
    // that host.
    ASSERT_NE(host, window.lastCompareWindow()); // inside a tool window of its own
    // No placement is stored yet, so the host gets its default size.
    EXPECT_EQ(host->size(), QSize(1150, 950));
    host->resize(700, 500);
    host->close();
    // Closing the host only queues its deletion; delivering the posted DeferredDelete events
    // destroys it now, so the dialog's pointer to it can be checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window.lastCompareWindow(), nullptr); // gone with its window
    // The placement saved on close sits in the profile under WindowState.CompareView.
    EXPECT_FALSE(settings.profile(core::kProfileSection.toString(), u"WindowState.CompareView"_qs)
                     .toByteArray()
                     .isEmpty());
    // The next one opens where the last one was closed.
    ASSERT_EQ(window.compare(), DialogComparefiles::CompareResult::OwnWindow);
    // The new window takes the 700 by 500 size the closed one had.
    EXPECT_EQ(window.lastCompareWindow()->window()->size(), QSize(700, 500));
    window.lastCompareWindow()->window()->close();
}

TEST(CompareWindow, NavigatesChangesOfTwoTexts)
{
    CompareWindow window(CompareSource::fromText(u"a\nb\nc\nd\ne\n"_qs, u"before"_qs),
                         CompareSource::fromText(u"a\nB\nc\nd\ne\nf\n"_qs, u"after"_qs));
    window.show();
    ASSERT_EQ(window.diff().changes.size(), 2u);
    EXPECT_EQ(window.leftView()->isReadOnly(), true);
    EXPECT_EQ(window.leftView()->lines(), 5);
    // No change is selected until the first navigation.
    EXPECT_EQ(window.currentChange(), -1);
    window.nextChange();
    int line = 0, index = 0;
    window.rightView()->getCursorPosition(&line, &index);
    EXPECT_EQ(line, 1);
    window.nextChange();
    window.rightView()->getCursorPosition(&line, &index);
    EXPECT_EQ(line, 5);
    // Moving on from the last change keeps change 1 selected.
    window.nextChange(); // stays at the last
    EXPECT_EQ(window.currentChange(), 1);
    window.previousChange();
    EXPECT_EQ(window.currentChange(), 0);
    // The changed lines carry their markers.
    EXPECT_NE(window.leftView()->markersAtLine(1), 0u);
    EXPECT_NE(window.rightView()->markersAtLine(5), 0u);
    EXPECT_EQ(window.rightView()->markersAtLine(0) & 0x6, 0u);
}

// A zero byte is shown like any character: the lines behind it are there on both sides (a
// recovered script with one was shown cut off at it).
TEST(CompareWindow, ShowsTheTextBehindAZeroByte)
{
    // The right side is built from a QString holding a real zero character between x and y.
    const QString text = u"Set V[a] \"x"_qs + QChar(0) + u"y\"\nTitle \"after\"\n"_qs;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"nul.txt"_qs);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The literal holds a zero byte, so its length must be given; a plain char pointer would
        // end at the zero. The file uses CRLF while the right text uses LF.
        f.write(QByteArray("Set V[a] \"x\0y\"\r\nTitle \"after\"\r\n", 30));
    }
    CompareWindow window(CompareSource::file(path, 1252),
                         CompareSource::fromText(text + u"endif\n"_qs, u"recovered"_qs));
    for (QsciScintilla *view : {window.leftView(), window.rightView()}) {
        // SCI_GETLENGTH counts bytes in the view; a view cut at the zero byte would hold only
        // about a dozen.
        const long bytes = view->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
        EXPECT_GE(bytes, 28) << "cut off at the zero byte";
        EXPECT_GE(view->lines(), 2);
    }
    EXPECT_EQ(window.rightView()->lines(), 3);
    // The CRLF and LF line ends do not count as changes; only the appended "endif" line does.
    ASSERT_EQ(window.diff().changes.size(), 1u); // only the added last line differs
    EXPECT_NE(window.rightView()->markersAtLine(2), 0u);
}

} // namespace
} // namespace tovix::shell::test

namespace tovix::shell::test {
namespace {

TEST_F(FolderToolWindowsTest, IncludesVariablesAndTreeOfElementsWindows)
{
    // main.txt includes part.txt, which includes gone.txt that never exists, so the include tree
    // holds three entries.
    const QString script =
        write(u"main.txt"_qs, "include \"part.txt\"\nSet V[a] \"1\"\npushbutton (1,1) \"OK\"\n");
    write(u"part.txt"_qs, "if V[a]\ninclude \"gone.txt\"\n");

    // The passed lines are the script's first two lines, the part the window scans.
    DialogVarIncludes includes(settings, registry, services(), script,
                               {u"include \"part.txt\""_qs, u"Set V[a] \"1\""_qs});
    QSignalSpy scanned(&includes, &DialogVarIncludes::scanFinished);
    includes.scan();
    ASSERT_TRUE(scanned.wait(10000));
    ASSERT_EQ(includes.tree().entries.size(), 3u);
    // Checking an entry checks its descendants.
    auto *model = qobject_cast<QStandardItemModel *>(includes.view()->model());
    // Item 0 is main.txt; its first child is part.txt, whose child is gone.txt.
    QStandardItem *part = model->item(0)->child(0);
    part->setCheckState(Qt::Checked);
    EXPECT_EQ(part->child(0)->checkState(), Qt::Checked);
    // Entry 2 is gone.txt; with no file to read, no encoding is shown.
    includes.selectEntry(2);
    EXPECT_TRUE(includes.encodingField()->text().isEmpty()); // gone.txt does not exist

    active = script;
    DialogVariables variables(settings, registry, services(), script);
    QSignalSpy varsDone(&variables, &DialogVariables::scanFinished);
    variables.scanActive(true);
    ASSERT_TRUE(varsDone.wait(10000));
    EXPECT_EQ(variables.upper()->rows().rowCount(), 1);
    ASSERT_EQ(variables.lower()->rows().rowCount(), 1);
    // The one lower row names part.txt in its fourth column.
    EXPECT_EQ(variables.lower()->rows().cell(0, 3), u"part.txt"_qs);

    TreeOfElementsDialog tree(settings, registry, services(), script);
    QSignalSpy treeDone(&tree, &TreeOfElementsDialog::searchFinished);
    tree.search();
    ASSERT_TRUE(treeDone.wait(10000));
    // Selecting the root element lists all three elements of the script.
    tree.tree()->setCurrentIndex(tree.tree()->model()->index(0, 0));
    EXPECT_EQ(tree.list()->rows().rowCount(), 3);
    // The lowercase filter still keeps the pushbutton whose value is "OK", and only that row.
    tree.valueFilter()->setText(u"ok"_qs);
    tree.listSelected();
    ASSERT_EQ(tree.list()->rows().rowCount(), 1);
    EXPECT_EQ(tree.list()->rows().cell(0, 0), u"pushbutton"_qs);

    // The controls both windows have but never show, with their texts.
    tree.show();
    variables.show();
    // Each entry names a window, a child's object name and the text key its "text" property must
    // match; nullptr means only its visibility is checked.
    const std::tuple<QWidget *, const char *, const char16_t *> hidden[] = {
        {&tree, "check2", u"check2"},
        {&tree, "check3", u"check3"},
        {&tree, "check4", u"check4"},
        {&tree, "check10", u"check10"},
        {&tree, "filterOnOff", u"static_treeofelements_7"},
        {&tree, "withinComment", u"static_treeofelements_6"},
        {&variables, "internalLabel", u"static_variables_1"},
        {&variables, "allSubfolders", u"check1"},
        {&variables, "internalField", nullptr},
    };
    for (const auto &[window, name, key] : hidden) {
        // Children are found by object name; a missing one fails this entry before its visibility
        // is read.
        QWidget *w = window->findChild<QWidget *>(QString::fromLatin1(name));
        ASSERT_NE(w, nullptr) << name;
        EXPECT_FALSE(w->isVisible()) << name;
        if (key) {
            EXPECT_EQ(w->property("text").toString(), core::UiText(key)) << name;
        }
    }
}

} // namespace
} // namespace tovix::shell::test

#include "core/CommandIds.h"
#include "shell/documents/DocumentManager.h"
#include "shell/frame/CommandRegistry.h"
#include "shell/frame/CommandTable.h"
#include "shell/frame/MainFrame.h"
#include "shell/tools/ToolCommands.h"
#include "ShellFixture.h"

#include <QAction>

namespace tovix::shell::test {
namespace {

// The frame's commands open the windows; without a script the script tools do not open.
TEST_F(EditorWindowTest, FolderToolCommandsOpenTheirWindows)
{
    // Each command is triggered through the frame's own action, the path a menu click takes.
    ToolCommands &tools = window->toolCommands();
    window->frame().commands().action(cmd::Searching)->trigger();
    EXPECT_TRUE(tools.showSearch()->isVisible());
    window->frame().commands().action(cmd::CompareFiles)->trigger();
    EXPECT_TRUE(tools.showCompare()->isVisible());
    // No script is open yet, so this command opens nothing and nothing is checked for it.
    window->frame().commands().action(cmd::TreeOfElements)->trigger();

    const QString script = dir.path() + u"/s.txt"_qs;
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("include \"other.txt\"\nSet V[a] \"1\"\n");
    f.close();
    // Opening the script makes it the active one, which the include and variable windows need
    // before they open.
    ASSERT_TRUE(window->documents().OpenDocumentFile(script));
    ToolWindow *includes = tools.showIncludes();
    ASSERT_NE(includes, nullptr);
    EXPECT_TRUE(includes->isVisible());
    ToolWindow *variables = tools.showVariables();
    ASSERT_NE(variables, nullptr);
    // The variables window title ends with the script's folder, trailing slash included.
    EXPECT_TRUE(variables->windowTitle().endsWith(dir.path() + u'/'));
}

} // namespace
} // namespace tovix::shell::test

#include "support/ChildProcess.h"

#include <QHeaderView>
#include <QRegularExpression>

namespace tovix::shell::test {
namespace {

// Clicks the middle of a column heading with a real mouse event, so the header's own sorting runs
// as it would for a user.
void ClickHeading(ResultListView &list, int column)
{
    QHeaderView *h = list.header();
    QTest::mouseClick(
        h->viewport(), Qt::LeftButton, {},
        QPoint(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2));
}

// "Created" holds a date and a time: its first click shows the newest backup first.
TEST_F(FolderToolWindowsTest, CompareFilesCreatedSortsNewestFirstByDateAndTime)
{
    // Two backups share 05.03.2024 and differ only in time, so ordering by the date alone could
    // not give the expected list.
    active = write(u"A.txt"_qs, "now\n");
    for (const char *stamp :
         {"20240110.090000", "20240305.140709", "20231231.235900", "20240305.090000"})
        write(u"A.txt."_qs + QLatin1String(stamp) + u".bak"_qs, "old\n");
    DialogComparefiles window(settings, registry, services());
    window.useActiveScript();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Reads the Created column in the order the view shows it, not the model order.
    const auto created = [&] {
        QStringList cells;
        for (const QStringList &row : window.list()->displayedRows({1}))
            cells.append(row.first());
        return cells;
    };
    const QStringList newestFirst{u"05.03.2024 14:07"_qs, u"05.03.2024 09:00"_qs,
                                  u"10.01.2024 09:00"_qs, u"31.12.2023 23:59"_qs};
    // The first click sorts newest first, the second reverses to oldest first.
    ClickHeading(*window.list(), 1);
    EXPECT_EQ(created().join(u", "_qs).toStdString(), newestFirst.join(u", "_qs).toStdString());
    ClickHeading(*window.list(), 1);
    QStringList oldestFirst = newestFirst;
    std::reverse(oldestFirst.begin(), oldestFirst.end());
    EXPECT_EQ(created().join(u", "_qs).toStdString(), oldestFirst.join(u", "_qs).toStdString());
}

// A real HTTP server on 127.0.0.1 serving a folder; a request whose path holds "slow" is
// answered only once the test says so (release()).
class SlowHttpServer
{
public:
    // Runs Python unbuffered so the "PORT" line arrives at once. Binding port 0 lets the system
    // pick a free port. Requests whose path holds "slow" wait on an event for up to 30 s; a daemon
    // thread sets that event once it reads a line from stdin, after which every slow request
    // proceeds without waiting.
    explicit SlowHttpServer(const QString &folder)
        : m_process("/usr/bin/python3",
                    {"-u", "-c",
                     "import http.server, sys, threading\n"
                     "go = threading.Event()\n"
                     "class H(http.server.SimpleHTTPRequestHandler):\n"
                     "    def do_GET(self):\n"
                     "        if 'slow' in self.path: go.wait(30)\n"
                     "        return super().do_GET()\n"
                     "    def log_message(self, *a): pass\n"
                     "s = http.server.ThreadingHTTPServer(('127.0.0.1', 0),\n"
                     "    lambda *a, **k: H(*a, directory=sys.argv[1], **k))\n"
                     "print('PORT', s.server_address[1], flush=True)\n"
                     "threading.Thread(target=lambda: (sys.stdin.readline(), go.set()),\n"
                     "                 daemon=True).start()\n"
                     "s.serve_forever()\n",
                     folder.toStdString()})
    {
        // Waits up to 10 s for the port line; if it never comes the match fails and the port stays
        // 0.
        const std::string line = m_process.line(std::chrono::seconds(10));
        const auto match =
            QRegularExpression(u"PORT (\\d+)"_qs).match(QString::fromStdString(line));
        EXPECT_TRUE(match.hasMatch()) << line;
        m_port = match.captured(1).toInt();
    }
    QString url(const QString &name) const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_port).arg(name);
    }
    // Only the arrival of a line matters to the server, not its text.
    void release() { m_process.send("go"); }

private:
    tovix::testing::ChildProcess m_process;
    int m_port = 0;
};

// Copy and Merge wait for the scan: while it runs they do nothing (their buttons are off),
// where they used to copy from a tree emptied under the worker (a crash) and write a merge
// file of three bytes.
TEST_F(FolderToolWindowsTest, IncludedScriptsCopyAndMergeWaitForTheScan)
{
    // The served file's name holds "slow", so the server holds back that request until release().
    QTemporaryDir served;
    QFile remote(served.filePath(u"slow.txt"_qs));
    ASSERT_TRUE(remote.open(QIODevice::WriteOnly));
    remote.write("Set V[x] \"1\"\n");
    remote.close();
    SlowHttpServer server(served.path());
    write(u"part.txt"_qs, "Set V[a] \"1\"\n");
    const QStringList lines{u"include \"part.txt\""_qs,
                            u"include \""_qs + server.url(u"slow.txt"_qs) + u'"'};
    const QString script = write(u"main.txt"_qs, lines.join(u'\n').toUtf8());
    DialogVarIncludes includes(settings, registry, services(), script, lines);
    QSignalSpy scanned(&includes, &DialogVarIncludes::scanFinished);
    includes.scan();
    // Gives the worker time to reach the held request, so the checks below run while the scan is
    // still going.
    QTest::qWait(300); // the worker waits for the server now

    const QString merged = dir.filePath(u"merged.txt"_qs);
    // While scanning, merging returns an empty result and writes no file.
    EXPECT_EQ(includes.mergeFiles(merged, false), QString());
    EXPECT_FALSE(QFileInfo::exists(merged)) << "nothing is written while the scan runs";
    QTemporaryDir target;
    EXPECT_EQ(includes.copyFiles(target.path(), false), QString());
    EXPECT_TRUE(QDir(target.path()).isEmpty());
    auto *copyButton = includes.findChild<QPushButton *>(u"copy"_qs);
    auto *mergeButton = includes.findChild<QPushButton *>(u"merge"_qs);
    ASSERT_NE(copyButton, nullptr);
    ASSERT_NE(mergeButton, nullptr);
    EXPECT_FALSE(copyButton->isEnabled());
    EXPECT_FALSE(mergeButton->isEnabled());

    // Lets the held request finish, so the scan can complete.
    server.release();
    ASSERT_TRUE(scanned.wait(20000));
    EXPECT_TRUE(copyButton->isEnabled());
    EXPECT_TRUE(mergeButton->isEnabled());
    // Three entries: main.txt, part.txt and the URL.
    ASSERT_EQ(includes.tree().entries.size(), 3u);
    EXPECT_TRUE(includes.mergeFiles(merged, false).endsWith(core::UiText(u"written")));
    EXPECT_GT(QFileInfo(merged).size(), 3);
    EXPECT_TRUE(includes.copyFiles(target.path(), false)
                    .contains(core::UiText(u"copiedfiles") + u": 2"_qs)); // main and part
    EXPECT_TRUE(QFileInfo::exists(target.filePath(u"part.txt"_qs)));
}

// Opening a URL entry fetches it into an untitled tab; it never goes to the file opener
// (which took "http:/127.0.0.1:1" for a folder to create). A failed fetch says why.
TEST_F(FolderToolWindowsTest, IncludedScriptsUrlEntryOpensItsTextInAnUntitledTab)
{
    // Neither served name holds "slow", so the server answers both requests at once; missing.txt
    // is not in the folder.
    QTemporaryDir served;
    QFile remote(served.filePath(u"remote.txt"_qs));
    ASSERT_TRUE(remote.open(QIODevice::WriteOnly));
    remote.write("Set V[x] \"1\"\n");
    remote.close();
    SlowHttpServer server(served.path());
    const QString url = server.url(u"remote.txt"_qs);
    const QString missing = server.url(u"missing.txt"_qs);
    const QStringList lines{u"include \""_qs + url + u'"', u"include \""_qs + missing + u'"'};
    const QString script = write(u"main.txt"_qs, lines.join(u'\n').toUtf8());
    ToolWindowServices s = services();
    QStringList texts;
    // Untitled tabs are recorded as title followed by text, so one fetch adds two strings.
    s.openText = [&](const QString &title, const QString &text) { texts << title << text; };
    DialogVarIncludes includes(settings, registry, s, script, lines);
    QString warning;
    includes.showWarning = [&](const QString &text) { warning = text; };
    QSignalSpy scanned(&includes, &DialogVarIncludes::scanFinished);
    includes.scan();
    ASSERT_TRUE(scanned.wait(20000));
    ASSERT_EQ(includes.tree().entries.size(), 3u);

    QSignalSpy fetched(&includes, &DialogVarIncludes::entryOpened);
    // Entry 0 is main.txt, so entry 1 is the first URL; entryOpened is emitted once its fetch
    // ends.
    includes.openEntry(1);
    ASSERT_TRUE(fetched.wait(20000));
    EXPECT_TRUE(opened.isEmpty()) << opened.toStdString();
    // The tab's title is the URL itself and its text the served content.
    EXPECT_EQ(texts.join(u'|').toStdString(), (url + u"|Set V[x] \"1\"\n"_qs).toStdString());
    EXPECT_TRUE(warning.isEmpty());

    includes.openEntry(2);
    ASSERT_TRUE(fetched.wait(20000));
    EXPECT_TRUE(opened.isEmpty()) << opened.toStdString();
    // The failed fetch opens no tab, so only the first pair is recorded.
    EXPECT_EQ(texts.size(), 2);
    // The warning names the URL and is followed by the reason the fetch failed.
    EXPECT_TRUE(warning.startsWith(u"Cannot open "_qs + missing + u": "_qs))
        << warning.toStdString();
}

} // namespace
} // namespace tovix::shell::test
