// Running JavaScript in a page of the embedded browser from a test: evaluate a script and
// take its value, or wait until a script gives true.
#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace tovix::shell::test {

// Runs script in the page and waits for its value.
inline QVariant evaluate(QWebEngineView *view, const QString &script, int timeoutMs = 20000)
{
    QVariant value;
    bool done = false;
    QEventLoop loop;
    view->page()->runJavaScript(script, [&](const QVariant &v) {
        value = v;
        done = true;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    if (!done)
        loop.exec();
    return value;
}

// Waits until script gives true in the page.
inline bool waitFor(QWebEngineView *view, const QString &script, int timeoutMs = 30000)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        if (evaluate(view, script).toBool())
            return true;
        QEventLoop loop;
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return false;
}

} // namespace tovix::shell::test
