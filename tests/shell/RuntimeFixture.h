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
    void SetUp() override
    {
        m_ns = tovix::testing::ProcessNamespace(); // before the first use of the link
        EditorWindowTest::SetUp();
    }
    void TearDown() override
    {
        editorLink.reset();
        EditorWindowTest::TearDown();
        m_sim.Kill();
        tovix::testing::RemoveBlock(m_ns);
    }
    // Starts the simulator and a fresh link to it (a link keeps the block it mapped first;
    // the link is made even when the simulator fails, so a failing test fails, not crashes).
    void StartRuntime(const nlohmann::json &scenario)
    {
        const bool started =
            m_sim.Start(scenario.is_null() ? nlohmann::json::object() : scenario, m_ns);
        MakeLink();
        ASSERT_TRUE(started) << m_sim.error();
    }
    void MakeLink()
    {
        editorLink.reset();
        hostLink = std::make_unique<hostlink::HostLink>();
        editorLink = std::make_unique<EditorLink>(*window, *hostLink);
    }
    hostlink::LinkBlock &block() { return *editorLink->link().Block(); }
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

    std::string m_ns;
    tovix::testing::SimProcess m_sim;
    std::unique_ptr<hostlink::HostLink> hostLink;
    std::unique_ptr<EditorLink> editorLink;
};

} // namespace tovix::shell::test
