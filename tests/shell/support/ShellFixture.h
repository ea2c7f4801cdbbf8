// A complete editor window on memory-only settings with a runtime link of its own (in this
// test program's link namespace, no runtime unless a test starts one), and a way to answer
// message boxes.
#pragma once

#include "core/Settings.h"
#include "hostlink/HostLink.h"
#include "shell/app/EditorApplication.h"
#include "shell/base/Prompts.h"
#include "shell/base/ShellSettings.h"
#include "shell/frame/MainFrame.h"
#include "support/SimProcess.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tovix::shell::test {

// A whole file's bytes (empty when it cannot be read), and writing them (mode adds to
// WriteOnly, e.g. Append).
inline QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
inline void writeBytes(const QString &path, const QByteArray &bytes, QIODevice::OpenMode mode = {})
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | mode));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Answers every message box with the queued answers (OK when the queue is empty) and keeps
// the requests for the test to look at.
class PromptRecorder
{
public:
    PromptRecorder()
    {
        setPromptHandler([this](const PromptRequest &r) {
            requests.push_back(r);
            if (answers.empty())
                return PromptAnswer::Ok;
            const PromptAnswer a = answers.front();
            answers.erase(answers.begin());
            return a;
        });
    }
    ~PromptRecorder()
    {
        setPromptHandler([](const PromptRequest &r) {
            ADD_FAILURE() << "unexpected message box: " << r.text.toStdString();
            return PromptAnswer::Ok;
        });
    }
    std::vector<PromptRequest> requests;
    std::vector<PromptAnswer> answers;
};

class EditorWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_ns = tovix::testing::ProcessNamespace(); // before the first use of the link
        settings.LoadSettings();
        MakeWindow();
    }
    void TearDown() override
    {
        PromptRecorder discard; // closing may ask about modified scripts: answer No
        discard.answers.assign(8, PromptAnswer::No);
        window.reset();
        hostLink.reset();
    }
    // A new window on a fresh link (a link keeps the block it mapped first), shown.
    void MakeWindow(platform::SettingsStore *profile = nullptr)
    {
        {
            PromptRecorder discard;
            discard.answers.assign(8, PromptAnswer::No);
            window.reset();
        }
        hostLink = std::make_unique<hostlink::HostLink>();
        window = std::make_unique<EditorWindow>(settings, profile, *hostLink);
        window->frame().resize(1100, 700);
        window->frame().show();
        QCoreApplication::processEvents();
    }

    std::string m_ns;
    core::Settings settings;
    std::unique_ptr<hostlink::HostLink> hostLink;
    std::unique_ptr<EditorWindow> window;
    QTemporaryDir dir;
};

} // namespace tovix::shell::test
