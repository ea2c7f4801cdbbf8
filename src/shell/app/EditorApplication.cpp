#include "shell/app/EditorApplication.h"

#include "core/LocalizationManager.h"
#include "core/Settings.h"
#include "core/Startup.h"
#include "core/UiText.h"
#include "hostlink/HostLink.h"
#include "platform/SettingsStore.h"
#include "platform/SingleInstance.h"
#include "shell/activex/ActiveXWindow.h"
#include "shell/aids/EditingAids.h"
#include "shell/aids/ScriptInsertion.h"
#include "shell/app/SelfCheck.h"
#include "shell/app/SignalExit.h"
#include "shell/base/Prompts.h"
#include "shell/base/ShellSettings.h"
#include "shell/check/SyntaxCheckCommand.h"
#include "shell/debugger/DebuggerFeature.h"
#include "shell/documents/DocumentManager.h"
#include "shell/documents/ScriptSession.h"
#include "shell/documents/SessionHistory.h"
#include "shell/documents/SessionRecovery.h"
#include "shell/editor/EditCommands.h"
#include "shell/editor/EditorView.h"
#include "shell/editor/ViewColouring.h"
#include "shell/frame/CommandRegistry.h"
#include "shell/frame/CommandTable.h"
#include "shell/frame/MainFrame.h"
#include "shell/frame/ToolkitTranslations.h"
#include "shell/help/HelpWindow.h"
#include "shell/icons/IconPickerFeature.h"
#include "shell/link/EditorLink.h"
#include "shell/link/ScreenListProducers.h"
#include "shell/odata/ODataAssistant.h"
#include "shell/options/OptionsDialog.h"
#include "shell/print/PrintCommands.h"
#include "shell/runtime/RuntimeFeatures.h"
#include "shell/screen/ScreenElementsCommand.h"
#include "shell/tools/CompareWindow.h"
#include "shell/tools/ToolCommands.h"
#include "shell/wysiwyg/WysiwygFeature.h"

#include <QApplication>
#include <QFile>
#include <QTimer>

#include <cstdio>

namespace tovix::shell {
namespace {

// A later start says where its file went when the running editor shows on another display
// (the user may not see it there).
void reportHandOver(bool handedOver, const platform::SingleInstance &guard)
{
    const std::string here = platform::currentDisplayName();
    if (!handedOver) {
        std::fprintf(stderr, "tovix-editor: an editor is already running but did not answer\n");
        return;
    }
    if (guard.primaryDisplay() != here) {
        const std::string there =
            guard.primaryDisplay().empty() ? std::string("no display") : guard.primaryDisplay();
        std::printf("tovix-editor: handed over to the editor already running on display %s\n",
                    there.c_str());
        std::fflush(stdout);
    }
}

// Settings the views' styles are made of: the views follow every change of them.
bool isStyleSetting(QStringView name)
{
    using namespace core::setting;
    for (QStringView style :
         {kColoringPreset, kColorStandard, kColorQuotes, kColorSquareBracket, kColorRoundBracket,
          kColorComment, kColorKeyword, kColorIf, kColorScreen, kColorOption, kFontFacename,
          kFontWidth, kFontHeight, kFontWeight, kFontItalic}) {
        if (name.compare(style, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

EditorWindow::EditorWindow(core::Settings &settings, platform::SettingsStore *profile,
                           hostlink::HostLink &link, std::optional<core::RecoveryStore> recovery)
    : m_settings(std::make_unique<ShellSettings>(settings, profile))
{
    // The frame, and the runtime link that publishes it to the runtime.
    m_frame = new MainFrame(*m_settings);
    m_link = std::make_unique<EditorLink>(*m_settings, *m_frame, link);
    auto opened = [l = m_link.get()]() -> hostlink::HostLink & { return l->link(); };

    // The scripts: their views colour calls with the runtime's descriptions (asked again
    // whenever a runtime appears), and a save under policy 4 asks the runtime's system.
    m_calls = std::make_unique<CallDescriptions>(m_link->callDescriber());
    QObject::connect(m_link.get(), &EditorLink::runtimeAppeared, m_calls.get(),
                     &CallDescriptions::reset);
    m_documents = new DocumentManager(*m_frame, *m_settings, *m_calls, *m_link);

    // What every feature is handed, and what the runtime knows for those that ask it.
    m_screenLists = std::make_unique<LinkScreenLists>(
        opened, [docs = m_documents]() -> QWidget * { return docs->activeView(); });
    m_runtimeServices.reset(new RuntimeServices{*m_link, m_link->callDescriber(),
                                                m_link->referencedFiles(), *m_screenLists});
    m_context.reset(new FeatureContext{*m_frame, *m_settings, m_frame->commands(), *m_documents,
                                       *m_frame, m_frame->toolWindows()});

    // The features; the WYSIWYG mode and the debugger set the edit modes the others ask.
    m_edit = new EditCommands(*m_context);
    m_check = new SyntaxCheckCommand(*m_context);
    m_tools = new ToolCommands(*m_context);
    m_print = new PrintCommands(*m_context);
    m_aids = new EditingAids(*m_context, m_modes, *m_runtimeServices);
    m_odata = new ODataAssistant(*m_context, m_aids->insertion(), m_frame);
    m_help = new HelpCommands(*m_context, *m_odata, m_frame);
    m_icons = new IconPickerFeature(*m_context, m_aids->shared(), m_aids->insertion(), m_frame);
    m_runtime = new RuntimeFeatures(*m_context, *m_check, *m_link);
    m_wysiwyg = new WysiwygFeature(*m_context, m_runtime->commands(), *m_check, m_modes, *m_icons);
    m_debugger = new DebuggerFeature(*m_context, *m_link, m_frame->panes(), m_modes,
                                     m_aids->menus(), m_runtime->commands());
    m_screenElements = std::make_unique<ScreenElementsCommand>(*m_context, opened, m_aids->shared(),
                                                               m_aids->insertion());
    m_history = new SessionHistory(*m_frame, *m_documents, *m_settings);
    installActiveXCommand(*m_context);
    m_frame->commands().setHandler(cmd::FurtherOptions,
                                   [this] { showOptionsDialog(*m_settings, m_frame); });
    QObject::connect(m_settings.get(), &ShellSettings::settingChanged, m_frame,
                     [this](const QString &name) { followSetting(name); });

    // Before the window closes: the session's list is stored, then every script is closed
    // (a modified one asks first).
    m_frame->addCloseGuard(*m_history);
    m_frame->addCloseGuard(*m_documents);

    // Unsaved scripts are copied to the recovery folder as they are typed.
    if (recovery) {
        m_recovery = std::make_unique<SessionRecovery>(
            *m_documents, std::move(*recovery),
            [this](const QString &diskPath, const QString &text, const QString &title) {
                return ShowCompareWindow(
                    CompareSource::file(diskPath, m_settings->ansiCodePage()),
                    CompareSource::fromText(text, title + u' ' + core::UiText(u"recovered_suffix")),
                    m_frame);
            });
    }
}

// The features go with the frame, while the link and the call descriptions they use are
// still there.
EditorWindow::~EditorWindow()
{
    m_recovery.reset();
    m_screenElements.reset();
    delete m_frame;
}

void EditorWindow::startUpFinished()
{
    m_debugger->StartUp(); // before debugging is switched on
    m_link->StartUpFinished();
}

void EditorWindow::followSetting(const QString &name)
{
    if (isStyleSetting(name)) {
        // Text keeps its style numbers: new colours and fonts need no recolouring.
        for (ScriptSession *session : m_documents->sessions()) {
            for (EditorView *view : session->views())
                view->colouring().applyStyles();
        }
    } else if (name.compare(core::setting::kTemplateDirectory, Qt::CaseInsensitive) == 0) {
        m_aids->insertion().reloadTemplateFolder();
    }
}

void EditorWindow::openHandedOver(const QList<std::optional<QString>> &paths,
                                  const QString &workingFolder)
{
    for (const std::optional<QString> &path : paths)
        m_documents->OpenDocumentFile(path, workingFolder);
    // Bring the window to the front, keeping it maximised when it was.
    if (m_frame->isMinimized())
        m_frame->showNormal();
    m_frame->show();
    m_frame->raise();
    m_frame->activateWindow();
}

core::StartupResult startEditorCore(core::LocalizationManager &texts, core::Settings &settings,
                                    const core::DefaultLanguage &localeDefault,
                                    const QString &tableFile)
{
    PromptMessageSink boxes;
    texts.setMessageSink(&boxes);
    const core::StartupResult result =
        core::startCoreServices(texts, settings, localeDefault, tableFile, [](const QString &text) {
            showPrompt({nullptr, {}, text, PromptIcon::None, PromptButtons::Ok});
        });
    texts.setMessageSink(nullptr);
    installToolkitTranslations(result.language);
    return result;
}

int runEditor(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); // the embedded browser
    QApplication app(argc, argv); // takes Qt's own options out of argv
    QApplication::setApplicationName(QStringLiteral("Tovix Script Editor Pro"));
    QApplication::setOrganizationName(QStringLiteral("Pelorinex"));
    installPromptTranscript();

    const std::unique_ptr<platform::SettingsStore> store = platform::openSettingsStore();
    const std::unique_ptr<platform::SettingsStore> profile = platform::openProfileStore();
    core::Settings settings(store.get());
    const core::StartupResult started =
        startEditorCore(core::LocalizationManager::Instance(), settings,
                        core::defaultLanguageFromEnvironment(), QStringLiteral("ui.csv"));

    // Paths are taken from the raw argument bytes: a name that is not valid text must not
    // turn into another name.
    const std::vector<std::string> rawArguments = core::editorArguments(argc, argv);
    QList<std::optional<QString>> arguments;
    for (const std::string &raw : rawArguments)
        arguments.append(core::commandLinePath(QByteArray::fromStdString(raw)));
    const bool selfCheck = isSelfCheck(QApplication::arguments().mid(1));

    std::unique_ptr<platform::SingleInstance> guard;
    if (!selfCheck) {
        guard = platform::createSingleInstance();
        const platform::SingleInstance::Role role =
            guard->acquire(platform::handOverOf(rawArguments));
        if (role == platform::SingleInstance::Role::HandedOver ||
            role == platform::SingleInstance::Role::NotHandedOver) {
            reportHandOver(role == platform::SingleInstance::Role::HandedOver, *guard);
            return 0;
        }
    }

    // Unsaved scripts are copied to the recovery folder as they are typed (not in the
    // self-check, which must leave a working editor's copies alone).
    std::optional<core::RecoveryStore> recoveryStore;
    if (!selfCheck)
        recoveryStore.emplace(core::RecoveryStore::DefaultFolder());
    // The process-wide runtime link: the window publishes itself there.
    EditorWindow window(settings, profile.get(), hostlink::HostLink::Instance(),
                        std::move(recoveryStore));
    window.frame().restorePlacement();
    window.frame().show();

    // SIGTERM / SIGHUP: end without asking about unsaved scripts, after a last recovery copy
    // of each; the link and the guard are let go below as at every end.
    SignalExit signalExit;
    QObject::connect(&signalExit, &SignalExit::exitRequested, &window.frame(), [&window] {
        if (SessionRecovery *recovery = window.recovery())
            recovery->writeAllNow();
        window.frame().closeWithoutAsking();
        QCoreApplication::exit(0);
    });

    if (selfCheck) {
        // The scripts after "--self-check" open as from a command line.
        for (qsizetype i = 1; i < arguments.size(); ++i)
            window.documents().OpenDocumentFile(arguments[i]);
        scheduleSelfCheck(window, started.tableLoaded);
    } else {
        guard->setReady([&window](const platform::HandOver &handOver) {
            QList<std::optional<QString>> paths;
            for (const std::string &p : handOver.paths)
                paths.append(core::commandLinePath(QByteArray::fromStdString(p)));
            const QString folder =
                core::commandLinePath(QByteArray::fromStdString(handOver.workingFolder))
                    .value_or(QString());
            QMetaObject::invokeMethod(
                &window.frame(), [&window, paths, folder] { window.openHandedOver(paths, folder); },
                Qt::QueuedConnection);
        });
        // The copies left by an editor that did not end normally are offered first, so that
        // a file named on the command line then comes to the front.
        // Then the scripts of the last session, so that the command line's file (or one the
        // runtime names later) is the active one.
        QTimer::singleShot(0, &window.frame(), [&window] {
            window.recovery()->offerRestore();
            window.history().restoreLastSession();
        });
        if (!arguments.isEmpty()) {
            QTimer::singleShot(0, &window.frame(), [&window, arguments] {
                for (const std::optional<QString> &path : arguments)
                    window.documents().OpenDocumentFile(path);
            });
        }
    }
    window.startUpFinished();
    const int code = app.exec();
    window.link().ShutDown();
    return code;
}

} // namespace tovix::shell
