/*
 * Builds the editor's main window and ties its parts together. The ribbon is the menu widget, a
 * column holds the caption bar above the document tabs, and the status bar has two panes; dock
 * panes and tool windows complete the window. The window's own commands get their handlers on the
 * CommandRegistry here, while other features install theirs elsewhere. Syntax messages go to the
 * caption bar and are mirrored in the status bar's right pane while the caption bar is hidden.
 * Closing asks the registered CloseGuards first, and only then stores pane states, placement and
 * tool windows.
 */
#include "shell/frame/MainFrame.h"

#include "core/LocalizationManager.h"
#include "core/Settings.h"
#include "core/UiText.h"
#include "shell/base/Prompts.h"
#include "shell/base/ShellSettings.h"
#include "shell/base/ToolWindows.h"
#include "shell/frame/AppLook.h"
#include "shell/frame/CaptionBar.h"
#include "shell/frame/CloseGuard.h"
#include "shell/frame/CommandRegistry.h"
#include "shell/frame/CommandTable.h"
#include "shell/frame/DockPanes.h"
#include "shell/frame/DocumentTabs.h"
#include "shell/frame/RibbonBar.h"
#include "shell/frame/WindowsDialog.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace tovix::shell {
namespace {

// The profile section and entry that hold the saved main window geometry.
const QString kProfileSection = core::kProfileSection.toString();
const QString kPlacementEntry = QStringLiteral("WindowState.MainFrame");
// Upper bound for the window size when no placement is stored; fitIntoScreen shrinks it to the
// screen.
constexpr QSize kDefaultSize(1200, 800);
// Room kept for a window manager's title bar and borders while the real ones are unknown.
constexpr int kLeastTitleBar = 32;
constexpr int kLeastBorder = 4;
constexpr int kFrameKnownAfter = 500; // ms after the first show
const QString kApplicationTitle = QStringLiteral("Tovix Script Editor Pro");

// The caption carries the active script's title in front of the application's.
QString captionFor(const QString &documentTitle)
{
    // Example: a title "Report" gives "Report - " followed by the application title. With no open
    // view only the application title shows.
    return documentTitle.isEmpty() ? kApplicationTitle
                                   : documentTitle + QStringLiteral(" - ") + kApplicationTitle;
}

} // namespace

MainFrame::MainFrame(ShellSettings &settings, QWidget *parent)
    : QMainWindow(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("MainFrame"));
    setWindowTitle(kApplicationTitle);
    setAcceptDrops(true);
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks |
                   QMainWindow::AllowTabbedDocks);

    // The registry comes first: the ribbon is built on it, and the handlers installed at the end
    // of the constructor go onto it.
    m_commands = new CommandRegistry(this);
    m_toolWindows = new ToolWindows(this);
    m_ribbon = new RibbonBar(*m_commands, this);
    setMenuWidget(m_ribbon);

    auto *centre = new QWidget(this);
    auto *column = new QVBoxLayout(centre);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_captionBar = new CaptionBar(centre);
    m_documents = new DocumentTabs(centre);
    column->addWidget(m_captionBar);
    // Stretch 1 gives all spare height to the tabs; the caption bar keeps its own height.
    column->addWidget(m_documents, 1);
    setCentralWidget(centre);
    connect(m_documents, &DocumentTabs::activeTitleChanged, this,
            [this](const QString &title) { setWindowTitle(captionFor(title)); });

    m_leftPane = new QLabel(QStringLiteral("Tovix Editor Pro"), this);
    m_leftPane->setMinimumWidth(300);
    m_rightPane = new QLabel(this);
    // The left pane stretches and is hidden while showMessage texts are shown. The permanent right
    // pane stays visible.
    statusBar()->addWidget(m_leftPane, 1);
    statusBar()->addPermanentWidget(m_rightPane);

    m_panes = new DockPanes(*this, settings);
    // A click on the caption bar runs ShowSyntaxErrors through the registry, so whichever handler
    // a feature installed for it applies.
    connect(m_captionBar, &CaptionBar::buttonClicked, this,
            [this] { m_commands->trigger(cmd::ShowSyntaxErrors); });
    connect(m_commands, &CommandRegistry::unavailable, this,
            [this](int, const QString &text) { showStatusText(text); });

    // The look is read with an empty section name and kDefaultAppLook as fallback; setAppLook
    // writes it back under the same pair.
    m_appLook =
        settings.profile(QString(), QStringLiteral("ApplicationLook"), kDefaultAppLook).toInt();
    applyAppLook(this, m_appLook);
    installFrameCommands();
    // Sets the default size. restorePlacement may later replace it with the stored geometry.
    resize(kDefaultSize);
}

MainFrame::~MainFrame() = default;

void MainFrame::installFrameCommands()
{
    CommandRegistry &c = *m_commands;
    // Each look command switches the look, and updateLookChecks then ticks only the active one, so
    // the looks behave as a radio group.
    for (int look : cmd::kRibbonLooks)
        c.setHandler(look, [this, look] { setAppLook(look); });
    updateLookChecks();

    c.setHandler(cmd::PinWindow, [this] { setAlwaysOnTop(!alwaysOnTop()); });
    c.setHandler(cmd::ViewCaptionBar, [this] { toggleCaptionBar(); });
    c.setHandler(cmd::ViewStatusBar, [this] {
        statusBar()->setVisible(!statusBar()->isVisible());
        m_commands->setChecked(cmd::ViewStatusBar, statusBar()->isVisible());
    });
    const QStringView saveStates = core::setting::kSaveWindowStates;
    c.setHandler(cmd::SaveWindowStates, [this, saveStates] {
        // Flips the stored number between 0 and 1: any nonzero value becomes 0, and zero becomes
        // 1.
        const int value = m_settings.number(saveStates) ? 0 : 1;
        m_settings.writeNumber(saveStates, value);
        m_commands->setChecked(cmd::SaveWindowStates, value != 0);
    });
    c.setChecked(cmd::ViewStatusBar, true);
    c.setChecked(cmd::ViewCaptionBar, true);
    c.setChecked(cmd::SaveWindowStates, m_settings.number(saveStates) != 0);

    // Read once here and captured by every language handler, so the tick stays on the language the
    // window runs in even after another is chosen.
    const int current = m_settings.number(core::setting::kAppLanguage);
    for (int id = cmd::SetLanguageFirst; id <= cmd::SetLanguageLast; ++id) {
        // Ids without a language entry stay unticked instead of being dereferenced.
        c.setChecked(id, core::languageByMenuCommand(id) &&
                             core::languageByMenuCommand(id)->id == current);
        c.setHandler(id, [this, id, current] {
            const core::LanguageInfo *language = core::languageByMenuCommand(id);
            m_settings.writeNumber(core::setting::kAppLanguage, language->id);
            // The help language comes from the same entry, so both settings change together.
            m_settings.writeNumber(core::setting::kHelpLanguage, language->helpLanguage);
            // The running window keeps its language; the tick shows the one in use.
            m_commands->setChecked(id, language->id == current);
            showPrompt({this,
                        {},
                        core::UiText(u"restart_please"),
                        PromptIcon::Information,
                        PromptButtons::Ok});
        });
    }
    c.setHandler(cmd::WindowManager, [this] {
        WindowsDialog dialog(*m_documents, this);
        dialog.exec();
    });
    // Goes through close, so closeEvent still asks the guards and saves the state.
    c.setHandler(cmd::AppExit, [this] { close(); });
}

void MainFrame::updateLookChecks()
{
    for (int look : cmd::kRibbonLooks)
        m_commands->setChecked(look, look == m_appLook);
}

void MainFrame::setAppLook(int id)
{
    m_appLook = id;
    m_settings.writeProfile(QString(), QStringLiteral("ApplicationLook"), id);
    applyAppLook(this, id);
    updateLookChecks();
}

bool MainFrame::alwaysOnTop() const
{
    return m_toolWindows->alwaysOnTop();
}

void MainFrame::setAlwaysOnTop(bool on)
{
    // Checked before the flag changes, because setWindowFlag hides the window and isVisible would
    // then be false.
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (visible)
        show(); // changing the flag hides a visible window
    // Tool windows take the same setting, and ToolWindows also answers alwaysOnTop, so the state
    // is kept there.
    m_toolWindows->setAlwaysOnTop(on);
    m_commands->setChecked(cmd::PinWindow, on);
}

void MainFrame::registerToolWindow(QWidget *window)
{
    m_toolWindows->add(window);
}

void MainFrame::toggleCaptionBar()
{
    m_captionBar->setText(QStringLiteral("<emtpy>"));
    // isHidden is read before the change, so a hidden bar is shown and a shown one hidden; the
    // tick then follows the new state.
    m_captionBar->setVisible(m_captionBar->isHidden());
    m_commands->setChecked(cmd::ViewCaptionBar, !m_captionBar->isHidden());
}

void MainFrame::ShowSyntaxMessage(const QString &text, StatusKind kind)
{
    m_captionBar->showMessage(text, kind);
    m_syntaxMessage = text;
    m_hasSyntaxMessage = true;
    // With the caption bar hidden, the message appears in the right status pane instead and
    // replaces any encoding name shown there.
    if (m_captionBar->isHidden())
        m_rightPane->setText(text);
}

void MainFrame::ClearSyntaxMessage()
{
    // With no message shown this returns early, which also leaves the right pane's text, such as
    // an encoding name, untouched.
    if (!m_hasSyntaxMessage)
        return;
    m_captionBar->clearMessage();
    m_syntaxMessage.clear();
    m_hasSyntaxMessage = false;
    if (m_captionBar->isHidden())
        m_rightPane->clear();
}

void MainFrame::ClearSyntaxMessageAfterEdit()
{
    if (!m_keepMessageOnEdits)
        ClearSyntaxMessage();
}

void MainFrame::ShowEncodingName(const QString &name)
{
    m_rightPane->setText(name);
}

QString MainFrame::rightPaneText() const
{
    return m_rightPane->text();
}

void MainFrame::showStatusText(const QString &text)
{
    // The text shows for eight seconds, then the left pane returns.
    statusBar()->showMessage(text, 8000);
}

void MainFrame::restorePlacement()
{
    const QByteArray stored = m_settings.profile(kProfileSection, kPlacementEntry).toByteArray();
    // An empty entry, or data that restoreGeometry rejects, falls back to a size fitted into the
    // screen.
    if (!stored.isEmpty() && restoreGeometry(stored))
        return;
    fitIntoScreen();
    // The window manager tells the real frame only once the window is shown.
    QTimer::singleShot(kFrameKnownAfter, this, [this] {
        // Re-fits only if the real frame now sticks out of the available area and the window is
        // shown and not maximized.
        if (isVisible() && !isMaximized() && screen() &&
            !screen()->availableGeometry().contains(frameGeometry()))
            fitIntoScreen();
    });
}

void MainFrame::fitIntoScreen()
{
    const QScreen *where = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!where)
        return;
    const QRect area = where->availableGeometry();
    // Before the window is shown its frame is not known: allow for a title bar and borders.
    QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    if (frame.isNull()) {
        const int title = std::max(style()->pixelMetric(QStyle::PM_TitleBarHeight), kLeastTitleBar);
        frame = QMargins(kLeastBorder, title, kLeastBorder, kLeastBorder);
    }
    // Example: an area of 1366 by 728 leaves room for 1358 by 692, so the window becomes 1200 by
    // 692 (never below its minimum size). The outer size is then 1208 by 728, giving x = left + 79
    // + 4 and y = top + 0 + 32.
    const QSize room(area.width() - frame.left() - frame.right(),
                     area.height() - frame.top() - frame.bottom());
    resize(std::max(minimumWidth(), std::min(kDefaultSize.width(), room.width())),
           std::max(minimumHeight(), std::min(kDefaultSize.height(), room.height())));
    const QSize outer(width() + frame.left() + frame.right(),
                      height() + frame.top() + frame.bottom());
    // Centres the outer size in the area, never to the left of or above it, then offsets by the
    // frame margins to place the client origin.
    move(area.left() + std::max(0, (area.width() - outer.width()) / 2) + frame.left(),
         area.top() + std::max(0, (area.height() - outer.height()) / 2) + frame.top());
}

void MainFrame::savePlacement()
{
    m_settings.writeProfile(kProfileSection, kPlacementEntry, saveGeometry());
}

bool MainFrame::mayClose()
{
    // Guards are asked in order and asking stops at the first refusal; only the guards asked get
    // closeDecided. With A, B and C where B refuses, A and B are told false and C is never asked.
    std::vector<CloseGuard *> asked;
    bool closes = true;
    for (CloseGuard *guard : m_closeGuards) {
        asked.push_back(guard);
        if (!guard->mayClose()) {
            closes = false;
            break;
        }
    }
    for (CloseGuard *guard : asked)
        guard->closeDecided(closes);
    return closes;
}

void MainFrame::closeWithoutAsking()
{
    m_askGuards = false;
    close();
}

void MainFrame::closeEvent(QCloseEvent *event)
{
    // A refusal ignores the event before anything is saved, so the window stays as it was.
    if (m_askGuards && !mayClose()) {
        event->ignore();
        return;
    }
    // States are saved while the panes and the window still exist, before the tool windows close
    // and closing is emitted.
    m_panes->saveStates();
    savePlacement();
    // Tool windows end with the application: each stores its placement as it closes.
    m_toolWindows->closeAll();
    emit closing();
    event->accept();
}

void MainFrame::dragEnterEvent(QDragEnterEvent *event)
{
    // Any URL is accepted on entering; non-local ones are filtered out only at the drop.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void MainFrame::dropEvent(QDropEvent *event)
{
    QStringList paths;
    for (const QUrl &url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    // A drop of only non-local URLs is not accepted and emits nothing.
    if (!paths.isEmpty()) {
        event->acceptProposedAction();
        emit filesDropped(paths);
    }
}

} // namespace tovix::shell
