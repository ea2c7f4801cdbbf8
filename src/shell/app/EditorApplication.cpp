#include "shell/app/EditorApplication.h"

#include "core/LocalizationManager.h"
#include "core/Settings.h"
#include "core/Startup.h"
#include "platform/SettingsStore.h"
#include "platform/SingleInstance.h"
#include "shell/aids/EditingAids.h"
#include "shell/aids/ScriptInsertion.h"
#include "shell/app/DocumentManager.h"
#include "shell/app/Prompts.h"
#include "shell/app/ShellSettings.h"
#include "shell/check/SyntaxCheckCommand.h"
#include "shell/editor/EditCommands.h"
#include "shell/editor/ViewColouring.h"
#include "shell/frame/CommandRegistry.h"
#include "shell/frame/CommandTable.h"
#include "shell/frame/MainFrame.h"
#include "shell/link/EditorLink.h"
#include "shell/options/OptionsDialog.h"
#include "shell/print/PrintCommands.h"

#include <QApplication>
#include <QTimer>

namespace tovix::shell {

EditorWindow::EditorWindow(core::Settings &settings, platform::SettingsStore *profile)
    : m_settings(std::make_unique<ShellSettings>(settings, profile))
{
    m_frame = new MainFrame(*m_settings);
    m_documents = new DocumentManager(*m_frame, *m_settings);
    m_context.reset(new FeatureContext{*m_frame, *m_settings, m_frame->commands(), *m_documents,
                                       *m_frame, m_frame->toolWindows()});
    m_edit = new EditCommands(*m_context);
    m_check = new SyntaxCheckCommand(*m_context);
    m_print = new PrintCommands(*m_context);
    m_aids = new EditingAids(*m_context);
    m_frame->commands().setHandler(cmd::FurtherOptions, [this] {
        showOptionsDialog(*m_settings, m_frame);
        m_aids->insertion().reloadTemplateFolder(); // the template folder may have changed
    });
}

EditorWindow::~EditorWindow()
{
    delete m_frame;
}

void EditorWindow::openHandedOver(const QStringList &paths)
{
    for (const QString &path : paths)
        m_documents->OpenDocumentFile(path);
    // Bring the window to the front, keeping it maximised when it was.
    if (m_frame->isMinimized())
        m_frame->showNormal();
    m_frame->show();
    m_frame->raise();
    m_frame->activateWindow();
}

int runEditor(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tovix Script Editor Pro"));
    QApplication::setOrganizationName(QStringLiteral("Pelorinex"));

    const std::unique_ptr<platform::SettingsStore> store = platform::openSettingsStore();
    const std::unique_ptr<platform::SettingsStore> profile = platform::openProfileStore();
    core::Settings settings(store.get());
    core::startCoreServices(
        core::LocalizationManager::Instance(), settings, core::defaultLanguageFromEnvironment(),
        QStringLiteral("ui.csv"), [](const QString &text) {
            showPrompt({nullptr, {}, text, PromptIcon::None, PromptButtons::Ok});
        });

    const QStringList arguments = QApplication::arguments().mid(1);
    std::vector<std::string> plain;
    for (const QString &a : arguments)
        plain.push_back(a.toStdString());
    const std::unique_ptr<platform::SingleInstance> guard = platform::createSingleInstance();
    const platform::SingleInstance::Role role =
        guard->acquire({platform::absoluteArguments(plain)});
    if (role == platform::SingleInstance::Role::HandedOver ||
        role == platform::SingleInstance::Role::NotHandedOver)
        return 0;

    EditorWindow window(settings, profile.get());
    EditorLink link(window); // publishes the frame's window to the runtime
    window.frame().restorePlacement();
    window.frame().show();

    guard->setReady([&window](const platform::HandOver &handOver) {
        QStringList paths;
        for (const std::string &p : handOver.paths)
            paths.append(QString::fromStdString(p));
        QMetaObject::invokeMethod(
            &window.frame(), [&window, paths] { window.openHandedOver(paths); },
            Qt::QueuedConnection);
    });
    if (!arguments.isEmpty()) {
        QTimer::singleShot(0, &window.frame(), [&window, arguments] {
            for (const QString &path : arguments)
                window.documents().OpenDocumentFile(path);
        });
    }
    link.StartUpFinished();
    const int code = app.exec();
    link.ShutDown();
    return code;
}

} // namespace tovix::shell
