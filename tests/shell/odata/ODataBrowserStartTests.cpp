// The embedded browser failing to start, provoked for real: a missing helper program, a data
// folder that cannot be made, a render process that ends abnormally. Each time the window
// names the failure once and stays open; without a browser it has no page.
#include "ODataPageScript.h"
#include "ShellFixture.h"

#include "core/UiText.h"
#include "odata/TestServer.h"
#include "shell/frame/CommandRegistry.h"
#include "shell/frame/CommandTable.h"
#include "shell/help/HelpWindow.h"
#include "shell/odata/BrowserStart.h"
#include "shell/odata/ODataAssistant.h"

#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSignalSpy>

#include <cerrno>
#include <csignal>
#include <optional>
#include <string>

namespace tovix::shell::test {
namespace {

const char kFailedToInit[] = "The embedded browser could not be started (error 0x%1).";
const char kNoBrowserControl[] = "The browser control could not be created (error 0x%1).";

TEST(BrowserStartText, DataFolderErrorsAndCodesGiveTheirMessages)
{
    const struct
    {
        int error;
        QString expected;
    } cases[] = {
        {ENOENT, core::UiText(u"webview2_not_found_or_restricted")},
        {ENOTDIR, core::UiText(u"webview2_not_found_or_restricted")},
        {EACCES, core::UiText(u"webview2_denied")},
        {EPERM, core::UiText(u"webview2_denied")},
        {ENAMETOOLONG, QString(kFailedToInit).arg("00000024")},
        {EROFS, QString(kFailedToInit).arg("0000001E")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DataFolderFailureText(c.error), c.expected) << c.error;
    // only the number is in upper case, the sentence keeps its letters
    EXPECT_EQ(BrowserFailureText(u"webview2_no_browser_control", 0xC0000005u),
              QString(kNoBrowserControl).arg("C0000005"));
}

class BrowserStartTest : public EditorWindowTest
{
protected:
    // Opens the assistant with the environment variable set as given and returns the one
    // message it showed; the window must be there, without a browser.
    std::optional<QString> openFailing(const char *variable, const std::string &value)
    {
        testing::ScopedEnvironment env;
        env.set(variable, value);
        PromptRecorder prompts;
        window->frame().commands().trigger(cmd::OData);
        QPointer<ODataWindow> assistant = window->odata().window();
        EXPECT_TRUE(assistant && assistant->isVisible()) << "the window stays open";
        if (!assistant || prompts.requests.size() != 1)
            return std::nullopt;
        EXPECT_EQ(assistant->view(), nullptr);
        EXPECT_EQ(prompts.requests[0].icon, PromptIcon::Error);
        EXPECT_EQ(prompts.requests[0].title, "OData Tool for Script Editor Pro");
        assistant->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return prompts.requests[0].text;
    }
};

TEST_F(BrowserStartTest, WithoutTheHelperProgramTheWindowHasNoBrowser)
{
    const std::string missing = dir.path().toStdString() + "/missing/QtWebEngineProcess";
    EXPECT_EQ(openFailing("QTWEBENGINEPROCESS_PATH", missing),
              core::UiText(u"webview2loader_not_found"));
}

TEST_F(BrowserStartTest, ADataFolderThatCannotBeMadeIsNamedByItsCause)
{
    QFile plain(dir.path() + "/plain-file");
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    EXPECT_EQ(openFailing("XDG_DATA_HOME", plain.fileName().toStdString()),
              core::UiText(u"webview2_not_found_or_restricted"))
        << "a file where a folder must be";
    EXPECT_EQ(openFailing("XDG_DATA_HOME", dir.path().toStdString() + "/" + std::string(300, 'x')),
              QString(kFailedToInit).arg("00000024"))
        << "a name longer than the file system takes";
    // Even the superuser may not make folders in the kernel's own file system.
    if (QFileInfo("/sys/kernel").isDir())
        EXPECT_EQ(openFailing("XDG_DATA_HOME", "/sys/tovix-editor-test"),
                  core::UiText(u"webview2_denied"));
    else
        ADD_FAILURE() << "no /sys here: the refused folder was not tried";
}

// Ends the page's render process as a crash would, and waits for the window's message.
std::optional<QString> killRenderProcess(HelpWindow *help, PromptRecorder &prompts)
{
    QWebEnginePage *page = help->view()->page();
    QElapsedTimer clock;
    clock.start();
    while (page->renderProcessPid() <= 0 && clock.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (page->renderProcessPid() <= 0)
        return std::nullopt;
    ::kill(pid_t(page->renderProcessPid()), SIGKILL);
    while (prompts.requests.empty() && clock.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (prompts.requests.size() != 1)
        return std::nullopt;
    return prompts.requests[0].text;
}

TEST_F(BrowserStartTest, ARenderProcessEndingBeforeOrAfterTheFirstPageIsReported)
{
    const odata::test::TestServer &server = odata::test::TestServer::instance();
    ASSERT_TRUE(server.running());
    {
        // The first page never finishes: it waits for a picture the service sends late.
        PromptRecorder prompts;
        HelpWindow *help = ShowHelpPage(QUrl(QString::fromStdString(
            "data:text/html,<p>waiting</p><img src='" + server.http("/slow?ms=20000") + "'>")));
        ASSERT_NE(help, nullptr);
        const std::optional<QString> text = killRenderProcess(help, prompts);
        ASSERT_TRUE(text.has_value());
        EXPECT_TRUE(text->startsWith("The browser control could not be created (error 0x"))
            << text->toStdString();
    }
    {
        PromptRecorder prompts;
        HelpWindow *help = ShowHelpPage(QUrl("data:text/html,<p>shown</p>"));
        ASSERT_NE(help, nullptr);
        QSignalSpy loaded(help->view()->page(), &QWebEnginePage::loadFinished);
        ASSERT_TRUE(loaded.wait(30000));
        ASSERT_TRUE(loaded.first().first().toBool());
        const std::optional<QString> text = killRenderProcess(help, prompts);
        ASSERT_TRUE(text.has_value());
        EXPECT_TRUE(text->startsWith("The embedded browser could not be started (error 0x"))
            << text->toStdString();
        EXPECT_TRUE(help->isVisible()) << "the window stays open";
    }
}

} // namespace
} // namespace tovix::shell::test
