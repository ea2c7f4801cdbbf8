// The help commands in the real editor window: the overview under both of its ids in the
// default browser, the shipped manual in the help window, and the one placement that the
// help window and the OData assistant share.
#include "ODataPageScript.h"
#include "ShellFixture.h"

#include "core/Settings.h"
#include "shell/base/ShellSettings.h"
#include "shell/base/ToolWindow.h"
#include "shell/frame/CommandRegistry.h"
#include "shell/frame/CommandTable.h"
#include "shell/help/HelpWindow.h"
#include "shell/odata/ODataAssistant.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QPointer>
#include <QTextBrowser>

#include <algorithm>

namespace tovix::shell::test {
namespace {

class HelpCommandsTest : public EditorWindowTest
{
protected:
    void trigger(int id) { window->frame().commands().trigger(id); }
    QByteArray storedHelpPlacement()
    {
        return window->settings()
            .profile(core::kProfileSection.toString(), "WindowState.Help")
            .toByteArray();
    }
    static void flushDeletes()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// The default browser is whatever takes https addresses: here a text browser of the test,
// whose source is the last address it was handed.
TEST_F(HelpCommandsTest, OverviewOpensTheHomePageInTheDefaultBrowserUnderBothIds)
{
    for (const int id : {cmd::ShowHelp, cmd::ShowHelpOverview}) {
        QTextBrowser browser;
        QDesktopServices::setUrlHandler("https", &browser, "setSource");
        trigger(id);
        QDesktopServices::unsetUrlHandler("https");
        EXPECT_EQ(browser.source().host(), "www.tovix-editor.org") << id;
        EXPECT_EQ(HelpWindow::current(), nullptr) << "no help window for the overview";
    }
}

TEST_F(HelpCommandsTest, EditorManualOpensTheShippedManualInTheHelpWindow)
{
    const struct
    {
        int helpLanguage;
        const char *folder;
    } cases[] = {{1, "docu_e"}, {2, "docu_d"}, {3, "docu_f"}, {7, "docu_e"}};
    for (const auto &c : cases) {
        window->settings().writeNumber(core::setting::kHelpLanguage, c.helpLanguage);
        trigger(cmd::EditorManual);
        HelpWindow *help = HelpWindow::current();
        ASSERT_NE(help, nullptr) << c.helpLanguage;
        ASSERT_TRUE(waitFor(help->view(), "document.readyState === 'complete' && "
                                          "document.querySelectorAll('a').length > 10"))
            << "the table of contents is shown";
        const QUrl shown = help->view()->url();
        EXPECT_TRUE(shown.isLocalFile());
        EXPECT_TRUE(shown.path().endsWith(QString("/manual/") + c.folder + "/index.html"))
            << shown.toString().toStdString();
        EXPECT_EQ(evaluate(help->view(), "typeof editorHost").toString(), "undefined")
            << "the manual has no host object";
        EXPECT_EQ(help->host(), nullptr);
    }
    EXPECT_TRUE(std::ranges::count(menuItemsOf(cmd::AboutMenu), cmd::EditorManual) == 1)
        << "the manual is reached from the About menu";
}

// Either window opens where the other one was last closed.
TEST_F(HelpCommandsTest, HelpWindowAndAssistantShareOnePlacement)
{
    window->settings().writeNumber(core::setting::kSaveWindowStates, 1);
    const QRect helpPlace(60, 70, 640, 420);
    const QRect assistantPlace(120, 90, 720, 480);

    QPointer<HelpWindow> help = ShowHelpPage(QUrl("about:blank"));
    ASSERT_TRUE(help);
    help->setGeometry(helpPlace);
    help->close();
    flushDeletes();
    EXPECT_FALSE(help) << "closing destroys the help window";
    ASSERT_EQ(StoredNormalRect(storedHelpPlacement()), helpPlace);

    trigger(cmd::OData);
    QPointer<ODataWindow> assistant = window->odata().window();
    ASSERT_TRUE(assistant);
    EXPECT_EQ(assistant->geometry(), helpPlace) << "the assistant opens where help was closed";
    assistant->setGeometry(assistantPlace);
    assistant->close();
    flushDeletes();
    EXPECT_FALSE(assistant);
    ASSERT_EQ(StoredNormalRect(storedHelpPlacement()), assistantPlace);

    help = ShowHelpPage(QUrl("about:blank"));
    ASSERT_TRUE(help);
    EXPECT_EQ(help->geometry(), assistantPlace) << "help opens where the assistant was closed";
}

} // namespace
} // namespace tovix::shell::test
