// The widget tests' main: the test environment (offscreen platform, private XDG folders and
// link namespace, ...), a QApplication and the real text table.
#include "core/LocalizationManager.h"
#include "core/Resources.h"
#include "core/UiText.h"
#include "shell/base/Prompts.h"
#include "support/TestEnvironment.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    tovix::testing::prepareTestEnvironment();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); // the embedded browser
    QApplication app(argc, argv);
    auto &texts = tovix::core::LocalizationManager::Instance();
    texts.LoadTableFromPath(tovix::core::ResourcePath(QStringLiteral("ui.csv")));
    texts.SetLanguage(1);
    tovix::core::setUiTextProvider([&texts](QStringView key) { return texts.GetText(key); });
    // No test may wait for a click: unexpected boxes are answered with OK and reported.
    tovix::shell::setPromptHandler([](const tovix::shell::PromptRequest &request) {
        ADD_FAILURE() << "unexpected message box: " << request.text.toStdString();
        return tovix::shell::PromptAnswer::Ok;
    });
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
