// The main window: ribbon from the command table, caption bar, status panes, styles, panes.
#include "ShellFixture.h"

#include "core/LocalizationManager.h"
#include "core/Settings.h"
#include "core/UiText.h"
#include "hostlink/HostLink.h"
#include "shell/check/DialogSyntaxcheck.h"
#include "shell/check/SyntaxCheckCommand.h"
#include "shell/documents/DocumentManager.h"
#include "shell/documents/ScriptSession.h"
#include "shell/editor/EditorView.h"
#include "shell/frame/CaptionBar.h"
#include "shell/frame/CommandRegistry.h"
#include "shell/frame/CommandTable.h"
#include "shell/frame/DockPanes.h"
#include "shell/frame/DocumentTabs.h"
#include "shell/frame/IconFactory.h"
#include "shell/frame/MainFrame.h"
#include "shell/frame/RibbonBar.h"
#include "shell/frame/RibbonTooltip.h"
#include "shell/frame/ToolkitTranslations.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <map>
#include <set>

namespace tovix::shell::test {
namespace {

// The text is split at its first line break, real or written as backslash-n: the part before
// becomes the description and the rest the tooltip, so "A\\nB\nC" gives "A" and "B\nC". Empty
// text, "No Text Found" and text equal to the key count as missing and show the key as
// "[XML:ribbon_x_tooltip]".
TEST(RibbonTooltip, SplitsAtTheFirstLineBreakOrShowsTheMissingKey)
{
    struct Case
    {
        const char16_t *text;
        const char *tooltip;
        const char *description;
    } cases[] = {
        {u"Only a tooltip", "Only a tooltip", ""},
        {u"Description\nTooltip", "Tooltip", "Description"},
        {u"Description\\nTooltip", "Tooltip", "Description"},
        {u"A\\nB\nC", "B\nC", "A"},
        {u"", "[XML:ribbon_x_tooltip]", ""},
        {u"No Text Found", "[XML:ribbon_x_tooltip]", ""},
        {u"ribbon_x_tooltip", "[XML:ribbon_x_tooltip]", ""}, // the table lacks the key
    };
    for (const Case &c : cases) {
        const RibbonTooltip t = makeRibbonTooltip(u"ribbon_x_tooltip", QStringView(c.text));
        EXPECT_EQ(t.tooltip, QString::fromUtf8(c.tooltip))
            << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(t.description, QString::fromUtf8(c.description));
    }
    // A command id that has no entry gets a tooltip naming that id.
    EXPECT_EQ(unknownCommandTooltip(4711), "[RUNTIME: ID 4711 not in map]");
}

// Ids in allCommands must be unique, and every id on the application menu, the quick access bar,
// right of the tabs and in any ribbon panel, with the items of their drop-down menus, must be a
// command.
TEST(CommandTable, EveryRibbonItemIsACommandAndIdsAreUnique)
{
    std::set<int> ids;
    for (const CommandEntry &c : allCommands())
        EXPECT_TRUE(ids.insert(c.id).second) << "duplicate id " << c.id;
    // 0 is accepted as well; it marks a separator in the lists.
    auto known = [&](int id) { return id == 0 || ids.count(id) == 1; };
    for (int id : applicationMenuIds())
        EXPECT_TRUE(known(id)) << id;
    for (int id : quickAccessIds())
        EXPECT_TRUE(known(id)) << id;
    for (int id : rightOfTabsIds()) {
        EXPECT_TRUE(known(id)) << id;
        for (int sub : menuItemsOf(id))
            EXPECT_TRUE(known(sub)) << sub;
    }
    for (const CategorySpec &cat : ribbonCategories()) {
        for (const PanelSpec &panel : cat.panels) {
            for (int id : panel.ids) {
                EXPECT_TRUE(known(id)) << id;
                for (int sub : menuItemsOf(id))
                    EXPECT_TRUE(known(sub)) << sub;
            }
        }
    }
    // Three categories, the same number the window's ribbon reports below.
    EXPECT_EQ(ribbonCategories().size(), 3u);
}

TEST_F(EditorWindowTest, RibbonShowsLocalizedCaptionsTooltipsAndPrompts)
{
    MainFrame &f = window->frame();
    QAction *save = f.commands().action(cmd::FileSave);
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->text(), core::UiText(u"ribbon_save"));
    // Were the key missing from the text table, the caption would show the key itself.
    EXPECT_NE(save->text(), "ribbon_save"); // the table has the text
    EXPECT_FALSE(save->toolTip().contains("[XML:"));
    // The status tip is the prompt text read under the key "cmd_" followed by the command's id.
    EXPECT_EQ(save->statusTip(), core::UiText(u"cmd_57603"));
    EXPECT_EQ(f.ribbon()->categoryCount(), 3);
    ASSERT_NE(f.ribbon()->buttonFor(cmd::CheckSyntax), nullptr);
    // Language entries show their own names.
    EXPECT_EQ(f.commands().action(35801)->text(), QString::fromUtf8("Deutsch"));
}

TEST_F(EditorWindowTest, CommandsOfLaterFeaturesShowANotAvailableStatus)
{
    MainFrame &f = window->frame();
    for (int id : {cmd::Step}) {
        // With its handler removed the action falls back to a status bar message; the bar is
        // cleared first so the check sees only what this trigger wrote.
        f.commands().setHandler(id, nullptr); // as if its feature were not there
        f.statusBar()->clearMessage();
        f.commands().action(id)->trigger();
        EXPECT_EQ(f.statusBar()->currentMessage(), core::UiText(u"command_not_available_yet"))
            << id;
    }
    // A check button follows its feature: the WYSIWYG diagnostic window opens and closes.
    f.commands().action(cmd::WysiwygDebugMode)->trigger();
    EXPECT_TRUE(f.commands().action(cmd::WysiwygDebugMode)->isChecked());
    f.commands().action(cmd::WysiwygDebugMode)->trigger();
    EXPECT_FALSE(f.commands().action(cmd::WysiwygDebugMode)->isChecked());
    // A third trigger leaves the diagnostic window open, so the window's teardown has to close it.
    f.commands().action(cmd::WysiwygDebugMode)->trigger(); // left open for the window's end
}

// The caption bar's button is enabled only while errors were found; once the bar is hidden by its
// toggle, syntax messages go to the right status pane, and ClearSyntaxMessage empties that pane.
TEST_F(EditorWindowTest, CaptionBarToggleAndStatusMirror)
{
    MainFrame &f = window->frame();
    f.ShowSyntaxMessage("Syntax error(s) found!", StatusKind::ErrorsFound);
    EXPECT_TRUE(f.captionBar()->buttonEnabled());
    EXPECT_EQ(f.captionBar()->button()->text(), core::UiText(u"show_syntaxerrors"));
    f.ShowSyntaxMessage("Syntax correct", StatusKind::SyntaxCorrect);
    EXPECT_FALSE(f.captionBar()->buttonEnabled());

    f.commands().action(cmd::ViewCaptionBar)->trigger();
    EXPECT_TRUE(f.captionBar()->isHidden());
    f.ShowSyntaxMessage("Syntax error(s) found!", StatusKind::ErrorsFound);
    EXPECT_EQ(f.rightPaneText(), "Syntax error(s) found!");
    f.ClearSyntaxMessage();
    EXPECT_EQ(f.rightPaneText(), "");
    f.commands().action(cmd::ViewCaptionBar)->trigger();
    EXPECT_FALSE(f.captionBar()->isHidden());
    // After the clear, the bar shown again carries its placeholder text and its toggle is checked
    // again.
    EXPECT_EQ(f.captionBar()->text(), "<emtpy>");
    EXPECT_TRUE(f.commands().action(cmd::ViewCaptionBar)->isChecked());
}

// A look command is stored under "ApplicationLook" in the profile's unnamed section, only the
// chosen look stays checked, and the black look darkens the window colour below lightness 80.
TEST_F(EditorWindowTest, StyleCommandIsStoredAndChecked)
{
    MainFrame &f = window->frame();
    f.commands().action(cmd::LookBlack)->trigger();
    EXPECT_EQ(f.appLook(), cmd::LookBlack);
    EXPECT_EQ(window->settings().profile(QString(), "ApplicationLook", 0).toInt(), cmd::LookBlack);
    EXPECT_TRUE(f.commands().action(cmd::LookBlack)->isChecked());
    EXPECT_FALSE(f.commands().action(cmd::LookBlue)->isChecked());
    EXPECT_LT(f.palette().color(QPalette::Window).lightness(), 80); // dark
}

TEST_F(EditorWindowTest, RememberWindowStatesAndAlwaysOnTopToggle)
{
    MainFrame &f = window->frame();
    // The starting value is read first because the command toggles it: 0 becomes 1 and anything
    // else becomes 0, and the check mark follows the new value.
    const int before = window->settings().number(core::setting::kSaveWindowStates);
    f.commands().action(cmd::SaveWindowStates)->trigger();
    EXPECT_EQ(window->settings().number(core::setting::kSaveWindowStates), before ? 0 : 1);
    EXPECT_EQ(f.commands().action(cmd::SaveWindowStates)->isChecked(), before == 0);

    f.commands().action(cmd::PinWindow)->trigger();
    // Changing window flags hides a Qt widget, so isVisible shows the frame was shown again after
    // pinning.
    EXPECT_TRUE(f.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(f.isVisible());
    f.commands().action(cmd::PinWindow)->trigger();
    EXPECT_FALSE(f.windowFlags() & Qt::WindowStaysOnTopHint);
}

// Without a stored placement the window, its title bar and its status bar are on the screen
// (the offscreen screen is 800 x 600, smaller than the default 1200 x 800).
TEST(MainFramePlacement, TheFirstPlacementFitsTheScreensAvailableArea)
{
    core::Settings settings;
    settings.LoadSettings();
    hostlink::HostLink link;
    EditorWindow window(settings, nullptr, link);
    MainFrame &frame = window.frame();
    // An empty stored placement clears any earlier one, so restorePlacement falls back to its
    // default size.
    window.settings().writeProfile(core::kProfileSection.toString(),
                                   QStringLiteral("WindowState.MainFrame"), QByteArray());
    frame.restorePlacement();
    frame.show();
    QCoreApplication::processEvents();
    const QRect area = frame.screen()->availableGeometry();
    // Without a screen smaller than the default height plus the title bar's room, the checks below
    // would prove nothing.
    ASSERT_LT(area.height(), 800 + 32) << "the test needs a screen smaller than the window";
    // frameGeometry includes the window manager's frame, so the whole window, not just its client
    // area, must fit.
    EXPECT_TRUE(area.contains(frame.frameGeometry()))
        << frame.frameGeometry().width() << "x" << frame.frameGeometry().height() << " on "
        << area.width() << "x" << area.height();
    // Room is kept above for a title bar the window manager adds.
    EXPECT_GE(frame.geometry().top() - area.top(), 32);
    EXPECT_LE(frame.geometry().bottom(), area.bottom());
    EXPECT_TRUE(frame.statusBar()->isVisible());
}

TEST_F(EditorWindowTest, LanguageCommandStoresLanguageAndAsksForRestart)
{
    // The recorder collects the prompts in place of showing them, so the restart request can be
    // counted.
    PromptRecorder prompts;
    window->frame().commands().action(35802)->trigger(); // Français
    // The chosen language is stored for both the interface and the help, as number 3.
    EXPECT_EQ(window->settings().number(core::setting::kAppLanguage), 3);
    EXPECT_EQ(window->settings().number(core::setting::kHelpLanguage), 3);
    ASSERT_EQ(prompts.requests.size(), 1u);
    EXPECT_EQ(prompts.requests[0].text, core::UiText(u"restart_please"));
}

TEST_F(EditorWindowTest, FloatingPaneReappearsFloatingAtItsRectangle)
{
    MainFrame &f = window->frame();
    QDockWidget *pane = f.panes().open(PaneKind::Debugger);
    ASSERT_NE(pane, nullptr);
    pane->setFloating(true);
    pane->setGeometry(120, 140, 300, 200);
    // saveStates writes DockingStatus 1 for a floating pane into the pane's own section.
    f.panes().saveStates();
    const QString section = DockPanes::sectionOf(PaneKind::Debugger);
    EXPECT_EQ(window->settings().profile(section, "DockingStatus", -1).toInt(), 1);

    // A second window on the same profile: the pane comes back floating where it was.
    MainFrame second(window->settings());
    // A new frame on the same settings reads the saved state when the pane is opened.
    QDockWidget *again = second.panes().open(PaneKind::Debugger);
    EXPECT_TRUE(again->isFloating());
    EXPECT_EQ(again->geometry(), QRect(120, 140, 300, 200));
    // A docked trace pane keeps its side.
    QDockWidget *trace = f.panes().open(PaneKind::RuntimeTrace);
    // The trace pane is docked at the bottom before saving, and the third frame must restore that
    // area.
    f.addDockWidget(Qt::BottomDockWidgetArea, trace);
    f.panes().saveStates();
    MainFrame third(window->settings());
    third.panes().open(PaneKind::RuntimeTrace);
    EXPECT_EQ(third.dockWidgetArea(third.panes().pane(PaneKind::RuntimeTrace)),
              Qt::BottomDockWidgetArea);
}

TEST_F(EditorWindowTest, ExitWithTheErrorListShownEndsTheEventLoop)
{
    ScriptSession *s = window->documents().newDocument();
    s->primaryView()->setText("inputfeld (1,1) \"x\"");
    MainFrame &f = window->frame();
    // The check finds errors in this line, so ShowSyntaxErrors has a list window to open.
    f.commands().action(cmd::CheckSyntax)->trigger();
    f.commands().action(cmd::ShowSyntaxErrors)->trigger();
    QPointer<DialogSyntaxcheck> list = window->syntaxCheck().listWindow();
    ASSERT_TRUE(list && list->isVisible());
    // The document is marked unmodified so that it holds no unsaved changes when the window exits.
    s->document().setModified(false);

    bool timedOut = false;
    // The exit is queued on the frame so it runs inside the event loop started below.
    QTimer::singleShot(0, &f, [&f] { f.commands().action(cmd::AppExit)->trigger(); });
    QTimer guard;
    guard.setSingleShot(true);
    // Should the loop outlive the exit, the guard ends it after 20 seconds with code 2, so the
    // test fails instead of hanging.
    QObject::connect(&guard, &QTimer::timeout, [&timedOut] {
        timedOut = true;
        QCoreApplication::exit(2);
    });
    guard.start(20'000);
    const int code = QApplication::exec();
    EXPECT_FALSE(timedOut) << "a tool window kept the application running";
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(f.isVisible());
    ASSERT_TRUE(list);
    EXPECT_FALSE(list->isVisible());
    // Exiting also stores the list window's placement in the profile.
    EXPECT_FALSE(window->settings()
                     .profile(core::kProfileSection.toString(), "WindowState.SyntaxCheck")
                     .toByteArray()
                     .isEmpty());
}

TEST_F(EditorWindowTest, CtrlPPrettyPrintsAndPrintKeepsItsMenuEntry)
{
    MainFrame &f = window->frame();
    EditorView *v = window->documents().newDocument()->primaryView();
    v->setText(QStringLiteral("if V[a]\rSet V[b] \"x\"\rendif"));
    // The frame must be the active window before the key is sent, otherwise the shortcut would not
    // reach the view.
    QApplication::setActiveWindow(&f);
    v->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));

    QTest::keyClick(v, Qt::Key_P, Qt::ControlModifier);
    // The second line, inside the if block, must now start with indentation.
    EXPECT_TRUE(v->text().section(u'\r', 1, 1).startsWith(u' ')) << v->text().toStdString();
    EXPECT_EQ(f.commands().action(cmd::PrettyPrint)->shortcut(), QKeySequence("Ctrl+P"));
    EXPECT_TRUE(f.commands().action(cmd::FilePrint)->shortcut().isEmpty());
    // Print loses Ctrl+P but is still offered in a submenu of the application menu.
    bool printListed = false;
    for (QAction *a : f.ribbon()->applicationMenu()->actions()) {
        if (a->menu())
            printListed |= a->menu()->actions().contains(f.commands().action(cmd::FilePrint));
    }
    EXPECT_TRUE(printListed);
}

TEST_F(EditorWindowTest, CaptionCarriesTheActiveScriptsTitle)
{
    MainFrame &f = window->frame();
    const QString app = QStringLiteral("Tovix Script Editor Pro");
    EXPECT_EQ(f.windowTitle(), app);
    for (const char *name : {"first.txt", "second.txt"}) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ScriptSession *first = window->documents().OpenDocumentFile(dir.filePath("first.txt"));
    ScriptSession *second = window->documents().OpenDocumentFile(dir.filePath("second.txt"));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(f.windowTitle(), "second.txt - " + app);

    f.documents()->setCurrentWidget(first->primaryView());
    EXPECT_EQ(f.windowTitle(), "first.txt - " + app);
    first->document().setTitle(QStringLiteral("renamed.txt"));
    EXPECT_EQ(f.windowTitle(), "renamed.txt - " + app);
    // Renaming a document that is not active leaves the title alone.
    second->document().setTitle(QStringLiteral("other.txt")); // not the active one
    EXPECT_EQ(f.windowTitle(), "renamed.txt - " + app);

    ASSERT_TRUE(window->documents().closeView(first->primaryView()));
    // Closing the active document makes the remaining one active, with its new title.
    EXPECT_EQ(f.windowTitle(), "other.txt - " + app);
    ASSERT_TRUE(window->documents().closeView(second->primaryView()));
    EXPECT_EQ(f.windowTitle(), app);
}

TEST_F(EditorWindowTest, WordWrapIsOnTheRibbonAndWrapsEveryView)
{
    MainFrame &f = window->frame();
    EditorView *v = window->documents().newDocument()->primaryView();
    // Word wrap sits on the third category; events are processed so its buttons are shown before
    // isVisible is checked.
    f.ribbon()->setCurrentCategory(2);
    QCoreApplication::processEvents();
    QToolButton *button = f.ribbon()->buttonFor(cmd::WordWrap);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible());
    EXPECT_EQ(button->text(), core::UiText(u"ribbon_word_wrap"));

    button->click();
    EXPECT_EQ(v->wrapMode(), QsciScintilla::WrapWord);
    EXPECT_TRUE(f.commands().action(cmd::WordWrap)->isChecked());
    // The wrap state is stored as 1 in the settings, besides wrapping the view.
    EXPECT_EQ(settings.number(core::setting::kWordWrapping), 1u);
    button->click();
    EXPECT_EQ(v->wrapMode(), QsciScintilla::WrapNone);
    EXPECT_FALSE(f.commands().action(cmd::WordWrap)->isChecked());
}

// No two commands share a picture (rendered, so that two glyphs missing from the font, which
// would both draw as the same box, count as the same).
TEST(IconFactory, EveryCommandHasAnIconOfItsOwn)
{
    std::map<QByteArray, int> seen;
    for (const CommandEntry &c : allCommands()) {
        // Commands with an empty icon string have no picture and are skipped.
        if (c.icon[0] == 0)
            continue;
        // Rendered at one size and converted to one pixel format, so that equal pictures give
        // equal bytes.
        const QImage image =
            commandIcon(c.icon).pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(image.isNull()) << c.icon;
        const QByteArray pixels(reinterpret_cast<const char *>(image.constBits()),
                                image.sizeInBytes());
        // The bytes of each picture map to the first command that drew them; a second emplace with
        // the same bytes fails and names both commands.
        const auto [it, fresh] = seen.emplace(pixels, c.id);
        EXPECT_TRUE(fresh) << "commands " << it->second << " and " << c.id << " look alike";
    }
}

TEST(ToolkitTranslations, MessageBoxButtonsSpeakTheInterfaceLanguage)
{
    // Each call builds a fresh box, so its button texts come from the translations installed at
    // that moment.
    auto buttonText = [](QMessageBox::StandardButton which) {
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes |
                               QMessageBox::No);
        return box.button(which)->text();
    };
    const QString englishCancel = buttonText(QMessageBox::Cancel);
    for (const core::LanguageInfo &language : core::languageTable()) {
        // Every language in the table must have toolkit translations that can be installed.
        ASSERT_TRUE(installToolkitTranslations(language.id))
            << toolkitLocaleName(language.id).toStdString();
        // Language 1 gives the English texts every other language is compared against.
        if (language.id == 1)
            continue;
        // ("No" is "No" in Spanish and Italian too.)
        EXPECT_NE(buttonText(QMessageBox::Cancel), englishCancel) << language.id;
    }
    installToolkitTranslations(2);
    EXPECT_EQ(buttonText(QMessageBox::Ok), "OK");
    EXPECT_EQ(buttonText(QMessageBox::Cancel), "Abbrechen");
    // The '&' of a mnemonic is removed before comparing.
    EXPECT_EQ(buttonText(QMessageBox::No).remove(u'&'), "Nein");
    installToolkitTranslations(3);
    EXPECT_EQ(buttonText(QMessageBox::Cancel), "Annuler");
    // Language 1 is installed again so later tests see the English texts.
    installToolkitTranslations(1);
    EXPECT_EQ(buttonText(QMessageBox::Cancel), englishCancel);
    EXPECT_EQ(toolkitLocaleName(7), "zh_CN");
    EXPECT_EQ(toolkitLocaleName(4), "pt_BR");
}

// What loading a broken text table says reaches the user in message boxes at start.
TEST(StartupMessages, ABrokenTextTableIsReportedInMessageBoxes)
{
    // Each case writes its own ui.csv, or none, starts the editor's core on it and checks how many
    // messages were prompted and how each one begins.
    const QString missingKey = QStringLiteral("CSV missing 'key' column in header.");
    const QString notLoaded = QStringLiteral(
        "Failed to instantiate LocalizationManager, Verify if CSVs are not present or corrupted");
    struct Case
    {
        const char *name;
        const char *content; // nullptr: no file
        QStringList startOfMessages;
    } cases[] = {
        {"no key column", "en;de\nx;y;z\n", {missingKey, notLoaded}},
        {"missing file", nullptr, {QStringLiteral("Failed to load CSV file."), notLoaded}},
        {"short line",
         "en;de;key\nshort\nyes;ja;yes_key\n",
         {QStringLiteral("Failed to fill m_Localization, Check if CSV is corrupted. Error Line: "
                         "short")}},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath("ui.csv");
        if (c.content) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.content);
        }
        PromptRecorder prompts;
        core::LocalizationManager texts;
        core::Settings settings;
        startEditorCore(texts, settings, {}, path);
        // The count must match exactly; a short line produces only its own message, without the
        // message that the manager could not be made.
        ASSERT_EQ(prompts.requests.size(), std::size_t(c.startOfMessages.size())) << c.name;
        for (qsizetype i = 0; i < c.startOfMessages.size(); ++i) {
            EXPECT_TRUE(prompts.requests[std::size_t(i)].text.startsWith(c.startOfMessages[i]))
                << c.name << ": " << prompts.requests[std::size_t(i)].text.toStdString();
        }
    }
}

} // namespace
} // namespace tovix::shell::test
