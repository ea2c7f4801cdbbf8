// The folder tool windows with real widgets and real workers: search, folder check, the
// compare-files window with its backup list, and the side-by-side compare window.
#include "core/Settings.h"
#include "core/UiText.h"
#include "shell/base/ShellSettings.h"
#include "shell/base/ResultListView.h"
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

class FolderToolWindowsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        core.LoadSettings();
        settings.writeNumber(core::setting::kAnsiCodePage, 1252);
        ASSERT_TRUE(dir.isValid());
    }
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.path() + u'/' + name;
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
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
    ShellSettings settings{core, nullptr};
    ToolWindows registry;
    QTemporaryDir dir;
    QString active;
    QString opened;
};

TEST_F(FolderToolWindowsTest, SearchWindowListsRowsAndSummary)
{
    write(u"a.txt"_qs, "aaa\nx aa\n");
    write(u"sub/b.txt"_qs, "aa\n");
    active = dir.path() + u"/a.txt"_qs;
    DialogSearching window(settings, registry, services());
    window.show();
    QTest::mouseClick(window.findChildren<QPushButton *>().at(1), Qt::LeftButton); // use active
    EXPECT_EQ(window.folder()->text(), dir.path() + u'/');
    window.findWhat()->setText(u"aa"_qs);
    window.subfolders()->setChecked(true);
    QSignalSpy done(&window, &DialogSearching::searchFinished);
    QTest::keyClick(window.findWhat(), Qt::Key_Return);
    ASSERT_TRUE(done.wait(10000));
    EXPECT_EQ(window.list()->results().rowCount(), 4);
    EXPECT_EQ(window.statusText(), u"Occured 4 times, in 2 files. 2 files searched."_qs);
    // A double click opens the file with the occurrence selected.
    const QModelIndex first = window.list()->model()->index(0, 0);
    emit window.list()->rowActivated(window.list()->sourceRow(first.row()));
    EXPECT_TRUE(opened.endsWith(u":2"_qs)) << opened.toStdString();

    // A bad filename pattern is a message, not a search.
    window.namePattern()->setText(u"(["_qs);
    window.startSearch();
    EXPECT_FALSE(window.isSearching());
    EXPECT_TRUE(window.statusText().contains(u"not a valid regular expression"_qs));
}

TEST_F(FolderToolWindowsTest, FolderCheckWindowListsErrorsAndSummary)
{
    write(u"a.txt"_qs, "badword\nif V[x]\n");
    write(u"b.txt"_qs, "del F[x]\n");
    DialogMultiSyntaxcheck window(settings, registry, services());
    window.show();
    window.folder()->setText(dir.path());
    QSignalSpy done(&window, &DialogMultiSyntaxcheck::checkFinished);
    window.start();
    ASSERT_TRUE(done.wait(10000));
    EXPECT_EQ(window.list()->results().rowCount(), 2);
    EXPECT_EQ(window.statusText(), u"Syntaxerrors: 2 , in 1 files. 2 files checked."_qs);
}

TEST_F(FolderToolWindowsTest, CompareFilesFallsBackToTheOwnCompareWindow)
{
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

    window.useActiveScript();
    ASSERT_EQ(window.backups().size(), 2u);
    EXPECT_EQ(window.list()->results().cell(1, 1), u"05.03.2024 14:07"_qs);
    window.chooseBackup(1);
    EXPECT_EQ(window.baseEdit()->text(), dir.path() + u"/A.txt.20240305.140709.bak"_qs);

    // A configured program that exists is started with both paths as arguments.
    settings.writeText(core::setting::kCompareToolParameters, u"\"/bin/true\" -a %1 %2"_qs);
    EXPECT_EQ(window.compare(), DialogComparefiles::CompareResult::ProgramStarted);
    EXPECT_EQ(started, (QStringList{u"/bin/true"_qs, u"-a"_qs, window.baseEdit()->text(), active}));
    // None that can be started: the editor's own compare window.
    settings.writeText(core::setting::kCompareToolParameters, u"\"/nonexistent/diff\" %1 %2"_qs);
    ASSERT_EQ(window.compare(), DialogComparefiles::CompareResult::OwnWindow);
    CompareWindow *compare = window.lastCompareWindow();
    ASSERT_NE(compare, nullptr);
    ASSERT_EQ(compare->diff().changes.size(), 1u);
    EXPECT_EQ(compare->diff().changes[0].leftFirst, 1);
    compare->window()->close();
}

TEST_F(FolderToolWindowsTest, OwnCompareWindowKeepsItsPlacement)
{
    settings.writeNumber(core::setting::kSaveWindowStates, 1);
    settings.writeText(core::setting::kCompareToolParameters, QString()); // no program
    DialogComparefiles window(settings, registry, services());
    window.baseEdit()->setText(write(u"a.txt"_qs, "x\n"));
    window.revisedEdit()->setText(write(u"b.txt"_qs, "y\n"));
    ASSERT_EQ(window.compare(), DialogComparefiles::CompareResult::OwnWindow);
    QWidget *host = window.lastCompareWindow()->window();
    ASSERT_NE(host, window.lastCompareWindow()); // inside a tool window of its own
    EXPECT_EQ(host->size(), QSize(1150, 950));
    host->resize(700, 500);
    host->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window.lastCompareWindow(), nullptr); // gone with its window
    EXPECT_FALSE(settings.profile(core::kProfileSection.toString(), u"WindowState.CompareView"_qs)
                     .toByteArray()
                     .isEmpty());
    // The next one opens where the last one was closed.
    ASSERT_EQ(window.compare(), DialogComparefiles::CompareResult::OwnWindow);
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
    EXPECT_EQ(window.currentChange(), -1);
    window.nextChange();
    int line = 0, index = 0;
    window.rightView()->getCursorPosition(&line, &index);
    EXPECT_EQ(line, 1);
    window.nextChange();
    window.rightView()->getCursorPosition(&line, &index);
    EXPECT_EQ(line, 5);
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
    const QString text = u"Set V[a] \"x"_qs + QChar(0) + u"y\"\nTitle \"after\"\n"_qs;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"nul.txt"_qs);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("Set V[a] \"x\0y\"\r\nTitle \"after\"\r\n", 30));
    }
    CompareWindow window(CompareSource::file(path, 1252),
                         CompareSource::fromText(text + u"endif\n"_qs, u"recovered"_qs));
    for (QsciScintilla *view : {window.leftView(), window.rightView()}) {
        const long bytes = view->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
        EXPECT_GE(bytes, 28) << "cut off at the zero byte";
        EXPECT_GE(view->lines(), 2);
    }
    EXPECT_EQ(window.rightView()->lines(), 3);
    ASSERT_EQ(window.diff().changes.size(), 1u); // only the added last line differs
    EXPECT_NE(window.rightView()->markersAtLine(2), 0u);
}

} // namespace
} // namespace tovix::shell::test

namespace tovix::shell::test {
namespace {

TEST_F(FolderToolWindowsTest, IncludesVariablesAndTreeOfElementsWindows)
{
    const QString script =
        write(u"main.txt"_qs, "include \"part.txt\"\nSet V[a] \"1\"\npushbutton (1,1) \"OK\"\n");
    write(u"part.txt"_qs, "if V[a]\ninclude \"gone.txt\"\n");

    DialogVarIncludes includes(settings, registry, services(), script,
                               {u"include \"part.txt\""_qs, u"Set V[a] \"1\""_qs});
    QSignalSpy scanned(&includes, &DialogVarIncludes::scanFinished);
    includes.scan();
    ASSERT_TRUE(scanned.wait(10000));
    ASSERT_EQ(includes.tree().entries.size(), 3u);
    // Checking an entry checks its descendants.
    auto *model = qobject_cast<QStandardItemModel *>(includes.view()->model());
    QStandardItem *part = model->item(0)->child(0);
    part->setCheckState(Qt::Checked);
    EXPECT_EQ(part->child(0)->checkState(), Qt::Checked);
    includes.selectEntry(2);
    EXPECT_TRUE(includes.encodingField()->text().isEmpty()); // gone.txt does not exist

    active = script;
    DialogVariables variables(settings, registry, services(), script);
    QSignalSpy varsDone(&variables, &DialogVariables::scanFinished);
    variables.scanActive(true);
    ASSERT_TRUE(varsDone.wait(10000));
    EXPECT_EQ(variables.upper()->results().rowCount(), 1);
    ASSERT_EQ(variables.lower()->results().rowCount(), 1);
    EXPECT_EQ(variables.lower()->results().cell(0, 3), u"part.txt"_qs);

    TreeOfElementsDialog tree(settings, registry, services(), script);
    QSignalSpy treeDone(&tree, &TreeOfElementsDialog::searchFinished);
    tree.search();
    ASSERT_TRUE(treeDone.wait(10000));
    tree.tree()->setCurrentItem(tree.tree()->topLevelItem(0));
    EXPECT_EQ(tree.list()->results().rowCount(), 3);
    tree.valueFilter()->setText(u"ok"_qs);
    tree.listSelected();
    ASSERT_EQ(tree.list()->results().rowCount(), 1);
    EXPECT_EQ(tree.list()->results().cell(0, 0), u"pushbutton"_qs);

    // The controls both windows have but never show, with their texts.
    tree.show();
    variables.show();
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
    ToolCommands &tools = window->toolCommands();
    window->frame().commands().action(cmd::Searching)->trigger();
    EXPECT_TRUE(tools.showSearch()->isVisible());
    window->frame().commands().action(cmd::CompareFiles)->trigger();
    EXPECT_TRUE(tools.showCompare()->isVisible());
    window->frame().commands().action(cmd::TreeOfElements)->trigger();

    const QString script = dir.path() + u"/s.txt"_qs;
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("include \"other.txt\"\nSet V[a] \"1\"\n");
    f.close();
    ASSERT_TRUE(window->documents().OpenDocumentFile(script));
    ToolWindow *includes = tools.showIncludes();
    ASSERT_NE(includes, nullptr);
    EXPECT_TRUE(includes->isVisible());
    ToolWindow *variables = tools.showVariables();
    ASSERT_NE(variables, nullptr);
    EXPECT_TRUE(variables->windowTitle().endsWith(dir.path() + u'/'));
}

} // namespace
} // namespace tovix::shell::test
