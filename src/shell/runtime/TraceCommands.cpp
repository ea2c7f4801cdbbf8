/*
 * Wires the two trace toggle commands to dock panes and keeps the runtime's link block in step
 * with them. Toggle checks the runtime version, opens or hides the pane, creates its TraceView on
 * first show, and through writeBlock writes the open flag and the view's list handle into the
 * block or clears them. m_shown, m_views and m_panes hold per-kind state at the position index()
 * gives. Closing a shown pane goes back through Toggle, closing the main window calls Withdraw,
 * and Save writes a view's trace with a header read from the block.
 */
#include "shell/runtime/TraceCommands.h"

#include "core/CommandIds.h"
#include "core/Settings.h"
#include "core/UiText.h"
#include "hostlink/HostLink.h"
#include "hostlink/TraceLine.h"
#include "platform/CodePage.h"
#include "platform/ListSink.h"
#include "shell/base/Prompts.h"
#include "shell/base/ShellSettings.h"
#include "shell/frame/CommandRegistry.h"
#include "shell/frame/CommandTable.h"
#include "shell/frame/DockPanes.h"
#include "shell/frame/MainFrame.h"
#include "shell/runtime/RuntimeCommands.h"
#include "shell/runtime/TraceView.h"

#include <QDockWidget>
#include <QEvent>
#include <QFileDialog>
#include <QStandardPaths>

namespace tovix::shell {
namespace {

using hostlink::TraceKind;

// Traces are handed to runtimes from 2024 Q3 patch 2 on.
constexpr hostlink::RuntimeVersionNumber kTraceSince{2024, 3, 2, 0};

int commandOf(TraceKind kind)
{
    // Every kind other than Runtime maps to the script trace command.
    return kind == TraceKind::Runtime ? cmd::RuntimeTrace : cmd::ScriptTrace;
}

PaneKind paneOf(TraceKind kind)
{
    return kind == TraceKind::Runtime ? PaneKind::RuntimeTrace : PaneKind::ScriptTrace;
}

QFont traceFont(ShellSettings &settings)
{
    using namespace core::setting;
    // The face name is cut to 31 characters; a zero height keeps the default size and a negative
    // one counts by its magnitude.
    QFont font(settings.text(kFontFacename).left(31));
    font.setStyleHint(QFont::SansSerif);
    const int height = std::abs(settings.number(kFontHeight));
    if (height > 0)
        font.setPixelSize(height);
    if (settings.number(kFontWeight) > 0)
        font.setWeight(QFont::Weight(std::clamp(settings.number(kFontWeight) / 10 * 10, 100, 900)));
    font.setItalic(settings.number(kFontItalic) != 0);
    return font;
}

std::string fromAnsi(const std::string &bytes, int codePage)
{
    // The bytes are decoded with the given code page to UTF-16, then converted to UTF-8 for the
    // header.
    return hostlink::Utf16ToUtf8(platform::decodeAnsi(bytes, codePage).text);
}

} // namespace

TraceCommands::TraceCommands(const FeatureContext &context, RuntimeCommands &runtime)
    : QObject(&context.window), m_context(context), m_runtime(runtime)
{
    for (TraceKind kind : {TraceKind::Runtime, TraceKind::InputScript})
        m_context.commands.setHandler(commandOf(kind), [this, kind] { Toggle(kind); });
    // Only a MainFrame window takes the traces back when it closes.
    if (auto *frame = qobject_cast<MainFrame *>(&context.window))
        connect(frame, &MainFrame::closing, this, &TraceCommands::Withdraw);
}

int TraceCommands::index(TraceKind kind)
{
    return kind == TraceKind::Runtime ? 0 : 1;
}

void TraceCommands::writeBlock(TraceKind kind, bool open)
{
    hostlink::HostLink *link = m_runtime.link();
    hostlink::LinkBlock *block = link ? link->Block() : nullptr;
    // Without a link or block the runtime is not told anything.
    if (!block)
        return;
    // The handle is 0 when closing or while no view exists yet.
    const std::uint32_t handle = open && view(kind) ? view(kind)->listHandle() : 0;
    if (kind == TraceKind::Runtime) {
        // A close is written only when the block shows the trace open, so taking back a closed
        // trace leaves the block as it is.
        if (open || block->runtimeTraceOpen()) {
            block->setRuntimeTraceOpen(open);
            block->setRuntimeTraceList(handle);
        }
    } else if (open || block->inputTraceOpen()) {
        block->setInputTraceOpen(open);
        block->setInputTraceList(handle);
    }
}

void TraceCommands::Toggle(TraceKind kind)
{
    // Without a recent enough runtime nothing changes, not even the check mark; the caption bar
    // gives the reason.
    if (!m_runtime.RequireRuntime(kTraceSince, true))
        return;
    const int i = index(kind);
    auto *frame = qobject_cast<MainFrame *>(&m_context.window);
    if (m_shown[i]) {
        if (m_panes[i])
            m_panes[i]->hide();
        writeBlock(kind, false);
    } else if (frame) {
        QDockWidget *pane = frame->panes().open(paneOf(kind));
        // The view is made once and kept, so its contents survive hiding and showing the pane.
        if (!m_views[i]) {
            m_views[i] = new TraceView(kind, traceFont(m_context.settings), pane);
            const int maxBytes = m_context.settings.number(core::setting::kTraceMaxBytes);
            // A setting of 0 or below falls back to the list's default limit.
            m_views[i]->model().setMaxBytes(maxBytes > 0 ? std::size_t(maxBytes)
                                                         : platform::ListSink::kDefaultMaxBytes);
            connect(m_views[i], &TraceView::saveRequested, this, [this, kind] {
                const QString proposed =
                    QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                    QStringLiteral("/Tovix_trace.txt");
                QFileDialog dialog(&m_context.window, core::UiText(u"save_trace_dialog_title"),
                                   proposed, QStringLiteral("Text Files (*.txt);;All Files (*)"));
                dialog.setAcceptMode(QFileDialog::AcceptSave);
                dialog.setDefaultSuffix(QStringLiteral("txt")); // a name without one gets it
                dialog.selectFile(proposed);
                // The trace is saved only when the dialog is accepted with a file chosen;
                // cancelling does nothing.
                if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
                    Save(kind, dialog.selectedFiles().constFirst());
            });
            pane->setWidget(m_views[i]);
            // The filter lets the pane's close button be routed through Toggle.
            pane->installEventFilter(this);
            m_panes[i] = pane;
        }
        pane->show();
        // The block is written after the pane shows, with the view's list handle.
        writeBlock(kind, true);
    }
    // The shown state flips and the command's check mark follows it.
    m_shown[i] = !m_shown[i];
    m_context.commands.setChecked(commandOf(kind), m_shown[i]);
}

void TraceCommands::Withdraw()
{
    // Each kind is closed in the block; a trace not open there is left untouched.
    for (TraceKind kind : {TraceKind::Runtime, TraceKind::InputScript})
        writeBlock(kind, false);
}

bool TraceCommands::Save(TraceKind kind, const QString &path)
{
    TraceView *v = view(kind);
    // Without a view nothing is written and no message appears.
    if (!v)
        return false;
    const int codePage = m_context.settings.ansiCodePage();
    TraceHeaderInfo header;
    // Without a link or block the header keeps its default values.
    if (hostlink::HostLink *link = m_runtime.link(); link && link->Block()) {
        hostlink::LinkBlock &b = *link->Block();
        const hostlink::RuntimeVersionNumber v = b.runtimeVersion();
        header.year = v.year;
        header.quarter = v.quarter;
        header.patch = v.patch;
        header.beta = v.beta;
        header.sapRelease = fromAnsi(b.sapGuiRelease(), codePage);
        header.sapPatch = fromAnsi(b.sapGuiPatch(), codePage);
        header.sapFurther = fromAnsi(b.sapGuiFurther(), codePage);
    }
    // Characters the code page cannot hold are not lost without a word: UTF-8 is offered.
    bool utf8 = false;
    // Yes saves as UTF-8, No saves in the code page without the characters that do not fit, and
    // any other answer cancels without writing.
    if (const platform::EncodeLoss loss = v->AnsiLoss(codePage); !loss.lossless()) {
        switch (askLossySave(&m_context.window, u"lossy_save_trace_question", codePage, loss.count,
                             loss.first, false)) {
        case PromptAnswer::Yes:
            utf8 = true;
            break;
        case PromptAnswer::No:
            break;
        default:
            return false;
        }
    }
    if (v->SaveTrace(path, header, codePage, utf8))
        return true;
    // Only a failed write shows this box; a cancelled lossy prompt has already returned.
    showPrompt({&m_context.window,
                {},
                QStringLiteral("Failed to open file for writing."),
                PromptIcon::Error,
                PromptButtons::Ok});
    return false;
}

bool TraceCommands::eventFilter(QObject *watched, QEvent *event)
{
    // The pane's close button toggles through the command, so the block follows.
    if (event->type() == QEvent::Close) {
        for (TraceKind kind : {TraceKind::Runtime, TraceKind::InputScript}) {
            if (watched == m_panes[index(kind)] && m_shown[index(kind)]) {
                // The close is refused and Toggle hides the pane instead, so m_shown, the check
                // mark and the block stay in step; a pane not shown closes normally.
                event->ignore();
                Toggle(kind);
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tovix::shell
