// The OData assistant and the help window in the real editor window: the page in the real
// embedded browser with its real host object, driven through its own JavaScript, against
// the test service on 127.0.0.1.
#include "ODataAssistantFixture.h"

#include "core/Settings.h"
#include "shell/base/ShellSettings.h"
#include "shell/documents/DocumentManager.h"
#include "shell/editor/EditorView.h"
#include "shell/help/HelpWindow.h"
#include "shell/odata/SealingKeySource.h"

#include <QTest>

namespace tovix::shell::test {
namespace {

using odata::test::TestServer;

TEST_F(ODataAssistantTest, PageListsMetadataAndWritesAReadBlockIntoTheOpenScript)
{
    window->documents().newDocument();
    EditorView *script = window->documents().activeView();
    ASSERT_NE(script, nullptr);
    // Asking a second time must return the same window, not a new one.
    ODataWindow *assistant = openAssistant();
    ASSERT_NE(assistant, nullptr);
    EXPECT_EQ(openAssistant(), assistant) << "the command shows the one window again";
    QWebEngineView *view = assistant->view();
    // The page is driven only after both its script and the host object are present.
    ASSERT_TRUE(
        waitFor(view, "typeof editorHost === 'object' && typeof ODataAssistant === 'object'"));
    // TestServer::http gives the address of that path on the local test service.
    const QString service =
        QString::fromStdString(TestServer::instance().http("/sap/opu/odata/sap/FLIGHT_SRV"));
    // The trailing 0 makes the evaluated value a plain number instead of whatever load returns.
    evaluate(view, "document.getElementById('url').value = '" + service +
                       "'; ODataAssistant.load(true); 0");
    // Waits for metadata with at least one set; an error answer would leave this false until the
    // wait gives up.
    ASSERT_TRUE(
        waitFor(view, "!!(ODataAssistant.state.meta && ODataAssistant.state.meta.sets.length)"));
    // Entries with class group are left out, so only item names are compared.
    EXPECT_EQ(evaluate(view, "Array.from(document.querySelectorAll('#list li:not(.group)')).map(l "
                             "=> l.textContent).join(',')")
                  .toString(),
              "Carriers,Flights,GetAvailability");
    // search in the list
    evaluate(view, "const s = document.getElementById('search'); s.value = 'flig';"
                   "s.dispatchEvent(new Event('input')); 0");
    EXPECT_EQ(evaluate(view, "Array.from(document.querySelectorAll('#list li:not(.group)')).map(l "
                             "=> l.textContent).join(',')")
                  .toString(),
              "Flights");
    ASSERT_TRUE(evaluate(view, "ODataAssistant.select('Carriers')").toBool());
    // insertRead's promise result is stored in window.inserted and polled for below.
    evaluate(view, "document.querySelector('input.col[data-name=Currcode]').checked = false;"
                   "ODataAssistant.insertRead().then(ok => window.inserted = ok); 0");
    ASSERT_TRUE(waitFor(view, "window.inserted === true"));
    const QString text = script->text();
    EXPECT_TRUE(text.contains("CreateTable V[carriers] Carrid(key) Carrname"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("CallVB mirelo.odata.read _")) << text.toStdString();
    EXPECT_TRUE(text.contains("service:=\"/sap/opu/odata/sap/FLIGHT_SRV/Carriers\""))
        << text.toStdString();
    EXPECT_TRUE(text.contains("result:=\"carriers\"")) << text.toStdString();
    // the metadata went into the cache, the service's origin into the settings
    evaluate(view, "editorHost.LoadCache(text => window.cacheText = text); 0");
    ASSERT_TRUE(waitFor(view, "typeof window.cacheText === 'string'"));
    EXPECT_TRUE(evaluate(view, "window.cacheText").toString().contains("FLIGHT_SRV"));

    // a preview of the data, and a clear message for a service that is not there
    evaluate(view, "ODataAssistant.preview().then(() => window.previewed = true); 0");
    ASSERT_TRUE(waitFor(view, "window.previewed === true"));
    EXPECT_TRUE(evaluate(view, "document.getElementById('preview-table').textContent")
                    .toString()
                    .contains("Lufthansa"));
    // Appending _MISSING names a service the test server doesn't have. The page has to show the
    // 404 in its error message.
    evaluate(view, "document.getElementById('url').value = '" + service +
                       "_MISSING'; ODataAssistant.load(true); 0");
    ASSERT_TRUE(waitFor(view, "document.getElementById('message').className === 'error'"));
    EXPECT_TRUE(evaluate(view, "document.getElementById('message').textContent")
                    .toString()
                    .contains("404"));

    // an iframe of another origin does not get the host object
    evaluate(view,
             "window.addEventListener('message', e => { if (e.data && e.data.frame) "
             "window.frameSaw = e.data; });"
             "const f = document.createElement('iframe');"
             "f.src = 'data:text/html,<script>parent.postMessage({frame: true, editorHost: typeof "
             "window.editorHost, qt: typeof window.qt}, \"*\")</script>';"
             "document.body.appendChild(f); 0");
    ASSERT_TRUE(waitFor(view, "!!window.frameSaw"));
    EXPECT_EQ(evaluate(view, "window.frameSaw.editorHost").toString(), "undefined");
}

// Flips the lowest bit of byte 10 of the copied nodata.js, so the file holds more than ten bytes
// and no longer matches. The recorder exists before the window opens so it catches the prompt, and
// the wait below polls up to 1000 × 20 ms for it.
TEST_F(ODataAssistantTest, AChangedPageFileWithdrawsTheHostObject)
{
    QFile nodata(pageDir + "/nodata.js");
    ASSERT_TRUE(nodata.open(QIODevice::ReadWrite));
    QByteArray bytes = nodata.readAll();
    bytes[10] = char(bytes[10] ^ 1);
    nodata.seek(0);
    nodata.write(bytes);
    nodata.close();
    PromptRecorder prompts;
    ODataWindow *assistant = openAssistant();
    QWebEngineView *view = assistant->view();
    ASSERT_TRUE(waitFor(view, "document.readyState === 'complete'"));
    // The check runs once the page has loaded.
    for (int i = 0; i < 1000 && prompts.requests.empty(); ++i)
        QTest::qWait(20);
    ASSERT_FALSE(prompts.requests.empty());
    // The prompt names the changed file and not the page that loads it.
    EXPECT_TRUE(prompts.requests[0].text.contains(pageDir + "/nodata.js"));
    EXPECT_FALSE(prompts.requests[0].text.contains("index.html"));
    // Once the check fails, neither editorHost nor qt is reachable from the page.
    EXPECT_EQ(evaluate(view, "typeof editorHost + '/' + typeof qt").toString(),
              "undefined/undefined");

    // restoring the file gives the host object again at the next navigation
    QFile::remove(pageDir + "/nodata.js");
    // A copy of the shipped file brings back the original content. Only after the reload does the
    // host object appear again.
    ASSERT_TRUE(QFile::copy(shipped + "/nodata.js", pageDir + "/nodata.js"));
    view->reload();
    EXPECT_TRUE(waitFor(view, "typeof editorHost === 'object'"));
}

// The page says when the editor could not store (here: the credentials' file is taken by a
// folder), and its Cancel ends a load that a server drips out for ever.
TEST_F(ODataAssistantTest, PageShowsStoreFailuresAndCancelsALoad)
{
    ODataWindow *assistant = openAssistant();
    QWebEngineView *view = assistant->view();
    ASSERT_TRUE(
        waitFor(view, "typeof editorHost === 'object' && typeof ODataAssistant === 'object'"));
    // Saving the credentials is made to fail by putting a folder where their file goes; the error
    // message must name that path.
    const QString credentials =
        qEnvironmentVariable("XDG_DATA_HOME") + "/tovix-editor/odata/odata_auth";
    QFile::remove(credentials);
    ASSERT_TRUE(QDir().mkpath(credentials + "/taken"));
    evaluate(view, "document.getElementById('authmode').value = 'basic';"
                   "document.getElementById('username').value = 'anna';"
                   "document.getElementById('password').value = 'pw';"
                   "document.getElementById('saveCredentials').click(); 0");
    ASSERT_TRUE(waitFor(view, "document.getElementById('message').className === 'error'"));
    EXPECT_TRUE(evaluate(view, "document.getElementById('message').textContent")
                    .toString()
                    .contains(credentials));
    // The folder is removed so that later tests can store credentials again.
    QDir(credentials).removeRecursively();

    const QString dripping = QString::fromStdString(TestServer::instance().http("/drip?ms=500&x="));
    evaluate(view, "document.getElementById('url').value = '" + dripping +
                       "'; ODataAssistant.load(true); 0");
    // Cancel is shown only while a load runs. After it, the message starts with "Cancelled." and
    // the button is hidden again.
    ASSERT_TRUE(waitFor(view, "document.getElementById('cancel').hidden === false"));
    evaluate(view, "document.getElementById('cancel').click(); 0");
    ASSERT_TRUE(waitFor(view, "document.getElementById('message').textContent"
                              ".indexOf('Cancelled.') === 0"));
    EXPECT_TRUE(evaluate(view, "document.getElementById('cancel').hidden").toBool());
}

TEST(HelpOrigins, OnlyHttpsOriginsAndExactPrefixes)
{
    // Only bare https origins are kept: the http entry and the one with a path are dropped, and
    // the double space between entries is accepted.
    const QStringList origins =
        AllowedHelpOrigins("https://docs.tovix-editor.org http://www.tovix-editor.org "
                           "https://x.org/path  https://a.org:8443");
    EXPECT_EQ(origins, QStringList({"https://docs.tovix-editor.org", "https://a.org:8443"}));
    const struct
    {
        const char *url;
        bool allowed;
    } cases[] = {
        {"https://docs.tovix-editor.org", true},
        {"https://docs.tovix-editor.org/docu_e/index.html", true},
        {"https://docs.tovix-editor.org.evil.example/", false},
        {"https://docs.tovix-editor.orgx/", false},
        {"https://DOCS.tovix-editor.org/", false},
        {"http://docs.tovix-editor.org/", false},
        {"https://a.org:8443/x", true},
        {"https://a.org/x", false},
    };
    // A page is allowed only when its URL starts with an allowed origin that ends right there or
    // is followed by "/". So ".evil.example" and "orgx" are refused, and so is the upper-case
    // host, as comparison keeps case. A port must match exactly.
    for (const auto &c : cases)
        EXPECT_EQ(IsAllowedHelpPage(c.url, origins), c.allowed) << c.url;
}

TEST_F(ODataAssistantTest, HelpWindowGrantsTheAssistantPageAndNotTheManual)
{
    // The assistant's start page gets the host object and the assistant's title.
    HelpWindow *help = ShowHelpPage(AssistantStartPage());
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(waitFor(help->view(), "typeof editorHost === 'object'"));
    EXPECT_EQ(help->windowTitle(), "OData Tool for Script Editor Pro");
    QFile other(pageDir + "/other.html");
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("<!DOCTYPE html><title>manual</title><p>A page of the manual</p>");
    other.close();
    // The help window holds one page at a time: a page of the manual replaces it and gets no host
    // object at all.
    HelpWindow *second = ShowHelpPage(QUrl::fromLocalFile(pageDir + "/other.html"));
    EXPECT_EQ(HelpWindow::current(), second) << "a new page replaces the window";
    ASSERT_TRUE(waitFor(second->view(), "document.readyState === 'complete'"));
    EXPECT_EQ(evaluate(second->view(), "typeof editorHost + '/' + typeof qt").toString(),
              "undefined/undefined");
    EXPECT_EQ(second->host(), nullptr);
}

} // namespace
} // namespace tovix::shell::test

namespace tovix::shell::test {
namespace {

// Without a keyring on the session bus the key goes to the 0600 key file, and the settings
// say so; a key once kept in the file is taken from there again, never from the keyring.
TEST_F(EditorWindowTest, SealingKeyFallsBackToThePrivateKeyFile)
{
    // The session bus address points at a socket that doesn't exist, so no keyring can answer and
    // the key has to go to the file.
    testing::ScopedEnvironment noBus;
    noBus.set("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    const QString folder = dir.path() + "/odata";
    QDir().mkpath(folder);
    const QByteArray key = FetchSealingKey(window->settings(), folder, 500);
    ASSERT_EQ(key.size(), 32);
    EXPECT_EQ(window->settings().text(core::setting::kODataKeyStore), "file");
    // 0x0077 covers every group and other permission bit in QFile::Permissions, so the key file
    // must be readable by its owner alone.
    EXPECT_EQ(QFile(folder + "/odata_key").permissions() & 0x0077, 0) << "no access for others";
    EXPECT_EQ(FetchSealingKey(window->settings(), folder, 500), key) << "the same key next time";
    // Once others can read the key file, fetching gives an empty key. The file is not replaced.
    QFile::setPermissions(folder + "/odata_key", QFile::ReadOwner | QFile::ReadOther);
    EXPECT_TRUE(FetchSealingKey(window->settings(), folder, 500).isEmpty())
        << "a key file others can read is refused, not replaced";
}

// Run by the test "ODataKeyringSession" inside its own session bus with an unlocked
// gnome-keyring: the key goes into the keyring, and the settings say so.
TEST_F(EditorWindowTest, SealingKeyKeptInTheKeyringWhenOneAnswers)
{
    // This runs only where the ODataKeyringSession test sets TOVIX_TEST_KEYRING to 1; anywhere
    // else it is skipped.
    if (qEnvironmentVariable("TOVIX_TEST_KEYRING") != "1")
        GTEST_SKIP() << "needs the keyring session of the ODataKeyringSession test";
    const QString folder = dir.path() + "/odata";
    QDir().mkpath(folder);
    const QByteArray key = FetchSealingKey(window->settings(), folder, 2000);
    ASSERT_EQ(key.size(), 32);
    EXPECT_EQ(window->settings().text(core::setting::kODataKeyStore), "keyring");
    // When the keyring takes the key, no key file is written, and the second fetch reads the same
    // key back.
    EXPECT_FALSE(QFile::exists(folder + "/odata_key")) << "no key file beside a keyring";
    EXPECT_EQ(FetchSealingKey(window->settings(), folder, 2000), key)
        << "read back from the keyring";
}

} // namespace
} // namespace tovix::shell::test
