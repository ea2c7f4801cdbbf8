// Who gets the editor's host object in the help window: attacks by a page of another site,
// in the real browser against real servers on 127.0.0.1. The page navigates to an allowed
// origin whose answer never becomes the page shown (a server that never answers, a 204, a
// download) and meanwhile speaks to the web channel itself, as any page may.
#include "ODataPageScript.h"
#include "ShellFixture.h"

#include "core/Settings.h"
#include "odata/TestServer.h"
#include "shell/base/ShellSettings.h"
#include "shell/documents/DocumentManager.h"
#include "shell/editor/EditorView.h"
#include "shell/help/HelpWindow.h"

#include <QTest>
#include <QWebEngineCertificateError>

namespace tovix::shell::test {
namespace {

using odata::test::TestServer;

class HostHandOverTest : public EditorWindowTest
{
protected:
    void SetUp() override
    {
        EditorWindowTest::SetUp();
        ASSERT_TRUE(TestServer::instance().running());
        allowed = QString::fromStdString(TestServer::instance().https());
        hanging = QStringLiteral("https://127.0.0.1:%1").arg(TestServer::instance().hangingPort());
        window->settings().writeText(core::setting::kHelpAllowedOrigins, allowed + " " + hanging);
        window->documents().newDocument();
        script = window->documents().activeView();
        ASSERT_NE(script, nullptr);
    }

    // A page of another site (plain http is never allowed): it uses the web channel's
    // transport the moment one appears (odata_test_server.py, /attacker).
    static QUrl attackerPage()
    {
        return QUrl(QString::fromStdString(TestServer::instance().http("/attacker")));
    }

    HelpWindow *openHelp(const QUrl &url)
    {
        HelpWindow *help = ShowHelpPage(url);
        // The test server's certificate is its own: accepted for this window only.
        QObject::connect(help->view()->page(), &QWebEnginePage::certificateError,
                         [](const QWebEngineCertificateError &error) {
                             QWebEngineCertificateError e = error;
                             e.acceptCertificate();
                         });
        return help;
    }

    static std::string shownState(QWebEngineView *view)
    {
        return evaluate(view, "location.href + ' ' + document.readyState + ' ' + document.title + "
                              "' ' + (document.body ? document.body.innerText.slice(0, 200) : '')")
            .toString()
            .toStdString();
    }

    QString allowed;
    QString hanging;
    EditorView *script = nullptr;
};

TEST_F(HostHandOverTest, APageOfAnotherSiteNeverReachesTheHostWhileItsNavigationIsPending)
{
    const struct
    {
        const char *what;
        QString target;
    } cases[] = {
        {"a server that never answers", hanging + "/docu/index.html"},
        {"a 204 answer", allowed + "/nocontent"},
        {"a download", allowed + "/download"},
    };
    for (const auto &c : cases) {
        HelpWindow *help = openHelp(attackerPage());
        QWebEngineView *view = help->view();
        ASSERT_TRUE(waitFor(view, "document.readyState === 'complete' && !!window.attack"))
            << c.what << " " << shownState(view);
        evaluate(view,
                 "window.attack.mark = window.attack.tries; location.href = '" + c.target + "'; 0");
        // Let the attack try on for a while (timers of a page not shown run once a second).
        QTest::qWait(1500);
        ASSERT_TRUE(waitFor(view, "window.attack.tries >= window.attack.mark + 3"))
            << c.what << " " << shownState(view) << " "
            << evaluate(view, "JSON.stringify(window.attack)").toString().toStdString();
        EXPECT_EQ(evaluate(view, "document.title").toString().toStdString(), "elsewhere") << c.what;
        EXPECT_FALSE(evaluate(view, "window.attack.reached").toBool())
            << c.what << ": the page reached the host object";
        EXPECT_EQ(evaluate(view, "typeof editorHost + '/' + typeof qt").toString().toStdString(),
                  "undefined/undefined")
            << c.what;
        EXPECT_FALSE(script->text().contains("planted")) << c.what;
        EXPECT_TRUE(help->host() == nullptr) << c.what;
    }
}

TEST_F(HostHandOverTest, AnAllowedPageGetsTheHostOnceShownAndItsFramesNever)
{
    HelpWindow *help = openHelp(attackerPage());
    QWebEngineView *view = help->view();
    ASSERT_TRUE(waitFor(view, "document.readyState === 'complete' && !!window.attack"));
    evaluate(view, "location.href = '" + allowed + "/empty'; 0");
    ASSERT_TRUE(waitFor(view, "typeof editorHost === 'object'")) << "the allowed page, once shown";
    EXPECT_TRUE(help->host() != nullptr);
    EXPECT_EQ(evaluate(view, "typeof window.attack").toString().toStdString(), "undefined");

    // A frame of another site inside it: no host object, and its channel messages are not
    // taken (an init is never answered).
    const QString probe = QString::fromStdString(TestServer::instance().http("/frame-probe"));
    evaluate(view, "window.addEventListener('message', e => { if (e.data && e.data.frame) "
                   "window.frameSaw = e.data; });"
                   "const f = document.createElement('iframe'); f.src = '" +
                       probe + "'; document.body.appendChild(f); 0");
    ASSERT_TRUE(waitFor(view, "!!window.frameSaw"));
    EXPECT_EQ(evaluate(view, "window.frameSaw.editorHost").toString().toStdString(), "undefined");
    EXPECT_FALSE(evaluate(view, "window.frameSaw.answered").toBool());

    // Going on to a page of another site takes it away again.
    evaluate(view, "location.href = '" + attackerPage().toString() + "'; 0");
    ASSERT_TRUE(waitFor(view, "document.title === 'elsewhere' && !!window.attack"));
    QTest::qWait(1500);
    ASSERT_TRUE(waitFor(view, "window.attack.tries >= 3"));
    EXPECT_FALSE(evaluate(view, "window.attack.reached").toBool());
    EXPECT_TRUE(help->host() == nullptr);
}

} // namespace
} // namespace tovix::shell::test
