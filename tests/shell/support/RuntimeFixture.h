// An editor window with its runtime link and, when a test starts one, the runtime
// simulator as a child process in this test program's link namespace.
#pragma once

#include "ShellFixture.h"
#include "support/SimProcess.h"

#include "hostlink/HostLink.h"
#include "shell/link/EditorLink.h"

#include <QFile>

namespace tovix::shell::test {

inline nlohmann::json runtimeVersion(int year, int quarter, int patch)
{
    return {{"year", year}, {"quarter", quarter}, {"patch", patch}, {"beta", 0}};
}

class RuntimeTest : public EditorWindowTest
{
protected:
    void TearDown() override
    {
        EditorWindowTest::TearDown();
        m_sim.Kill();
        tovix::testing::RemoveBlock(m_ns);
    }
    // Starts the simulator. It joins the block the window's link mapped, and the frame is
    // published to it as an activation would; where the test removed that block, the
    // simulator made a new one and the window is made afresh on it (a link keeps the block
    // it mapped first). The window is made even when the simulator fails, so a failing test
    // fails, not crashes.
    void StartRuntime(const nlohmann::json &scenario)
    {
        const bool started =
            m_sim.Start(scenario.is_null() ? nlohmann::json::object() : scenario, m_ns);
        if (window && window->link().link().RuntimeRunning())
            window->link().PublishFrame();
        else
            MakeLink();
        ASSERT_TRUE(started) << m_sim.error();
    }
    // A fresh window on a fresh link (a link keeps the block it mapped first).
    void MakeLink() { MakeWindow(); }
    EditorLink &editorLink() { return window->link(); }
    hostlink::LinkBlock &block() { return *window->link().link().Block(); }
    QString WriteFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    static QByteArray ReadFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    tovix::testing::SimProcess m_sim;
};

} // namespace tovix::shell::test
