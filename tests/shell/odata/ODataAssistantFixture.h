// The OData assistant in the real editor window, for the tests of its page: a copy of the
// shipped page that a test may change (TOVIX_ASSISTANT_DIR), the test service on 127.0.0.1,
// and a few steps the tests take through the page's own JavaScript.
#pragma once

#include "ODataPageScript.h"
#include "ShellFixture.h"

#include "odata/TestServer.h"
#include "shell/frame/CommandRegistry.h"
#include "shell/frame/CommandTable.h"
#include "shell/odata/AssistantFiles.h"
#include "shell/odata/ODataAssistant.h"

#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QWebEngineView>

#include <memory>

namespace tovix::shell::test {

class ODataAssistantTest : public EditorWindowTest
{
protected:
    void SetUp() override
    {
        EditorWindowTest::SetUp();
        ASSERT_TRUE(odata::test::TestServer::instance().running());
        shipped = AssistantFolder();
        ASSERT_FALSE(shipped.isEmpty());
        pageDir = dir.path() + "/assistant";
        QDir().mkpath(pageDir);
        for (const char *name : {"index.html", "editorhost.js", "nodata.js"})
            ASSERT_TRUE(QFile::copy(shipped + "/" + name, pageDir + "/" + name));
        env = std::make_unique<testing::ScopedEnvironment>();
        env->set("TOVIX_ASSISTANT_DIR", pageDir.toStdString());
    }
    void TearDown() override
    {
        EditorWindowTest::TearDown();
        env.reset();
    }
    ODataWindow *openAssistant()
    {
        window->frame().commands().trigger(cmd::OData);
        return window->odata().window();
    }
    // Opens the assistant and waits until its page holds the host object.
    QWebEngineView *openPage()
    {
        ODataWindow *assistant = openAssistant();
        if (!assistant || !assistant->view())
            return nullptr;
        QWebEngineView *view = assistant->view();
        return waitFor(view, "typeof editorHost === 'object' && typeof ODataAssistant === 'object'")
                   ? view
                   : nullptr;
    }
    static QString service(const std::string &path)
    {
        return QString::fromStdString(odata::test::TestServer::instance().http(path));
    }
    // Types the address into the page and loads it; false when the load did not finish.
    static bool startLoad(QWebEngineView *view, const QString &url, const QString &flag)
    {
        return evaluate(view, "document.getElementById('url').value = '" + url +
                                  "'; ODataAssistant.load(true).then(ok => window." + flag +
                                  " = ok); true")
            .toBool();
    }
    static bool load(QWebEngineView *view, const QString &url)
    {
        evaluate(view, "window.loaded = undefined; 0");
        return startLoad(view, url, "loaded") && waitFor(view, "window.loaded !== undefined") &&
               evaluate(view, "window.loaded").toBool();
    }
    // Runs a page call that answers a promise of true (an insert) and waits for the answer.
    static bool pageCall(QWebEngineView *view, const QString &call)
    {
        evaluate(view, "window.answered = undefined; 0");
        evaluate(view, "Promise.resolve(" + call +
                           ").then(ok => window.answered = ok, () => window.answered = false); 0");
        return waitFor(view, "window.answered !== undefined") &&
               evaluate(view, "window.answered").toBool();
    }
    // The names in the page's list, groups left out, in order.
    static QString listed(QWebEngineView *view)
    {
        return evaluate(view, "Array.from(document.querySelectorAll('#list li:not(.group)'))"
                              ".map(l => l.textContent.trim()).join(',')")
            .toString();
    }
    static QString message(QWebEngineView *view)
    {
        return evaluate(view, "document.getElementById('message').textContent").toString();
    }

    QString shipped;
    QString pageDir;
    std::unique_ptr<testing::ScopedEnvironment> env;
};

} // namespace tovix::shell::test
