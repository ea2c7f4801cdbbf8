// A complete editor window on memory-only settings, and a way to answer message boxes.
#pragma once

#include "core/Settings.h"
#include "shell/app/EditorApplication.h"
#include "shell/base/Prompts.h"
#include "shell/base/ShellSettings.h"
#include "shell/frame/MainFrame.h"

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
        settings.LoadSettings();
        window = std::make_unique<EditorWindow>(settings, nullptr);
        window->frame().resize(1100, 700);
        window->frame().show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        PromptRecorder discard; // closing may ask about modified scripts: answer No
        discard.answers.assign(8, PromptAnswer::No);
        window.reset();
    }

    core::Settings settings;
    std::unique_ptr<EditorWindow> window;
    QTemporaryDir dir;
};

} // namespace tovix::shell::test
