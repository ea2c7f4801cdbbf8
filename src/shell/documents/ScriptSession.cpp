/*
 * Creates the first EditorView together with the ScriptDocument, and attaches further views to the
 * first view's text buffer. The document's text requests are served through the first view. Each
 * change to the set of views emits titleChanged, because the tab captions depend on the number of
 * windows.
 */
#include "shell/documents/ScriptSession.h"

#include "shell/editor/EditorView.h"
#include "shell/editor/ViewColouring.h"

namespace tovix::shell {

ScriptSession::ScriptSession(ShellSettings &settings, CallDescriptions &calls,
                             core::LastEncodingState &lastEncoding, core::DocumentServices services,
                             QObject *parent)
    : QObject(parent), m_settings(settings), m_calls(calls)
{
    // The first view is in m_views before the document is created, so primaryView already returns
    // it when the document is built.
    auto *view = new EditorView(settings, &calls);
    m_views.append(view);
    m_document = std::make_unique<core::ScriptDocument>(*this, lastEncoding, std::move(services));
    view->setScriptDocument(m_document.get());
    m_document->setTitleListener([this](const QString &) { emit titleChanged(); });
}

ScriptSession::~ScriptSession()
{
    // The views are detached from the document here, in the destructor body, because m_document is
    // destroyed right after it.
    for (EditorView *view : std::as_const(m_views))
        view->setScriptDocument(nullptr);
}

EditorView *ScriptSession::addView()
{
    EditorView *first = primaryView();
    auto *view = new EditorView(m_settings, &m_calls);
    view->setScriptDocument(m_document.get());
    if (first) {
        view->setDocument(first->document()); // the same text buffer
        // Styles are applied again once the view shows the shared buffer.
        view->colouring().applyStyles();
    }
    m_views.append(view);
    emit titleChanged();
    return view;
}

bool ScriptSession::removeView(EditorView *view)
{
    m_views.removeOne(view);
    view->setScriptDocument(nullptr);
    emit titleChanged();
    return m_views.isEmpty();
}

QString ScriptSession::captionOf(EditorView *view) const
{
    const QString title = m_document->title();
    if (m_views.size() < 2)
        return title;
    // Example: for "a.au3" with three windows, the second view's tab reads "a.au3:2"; with one
    // window, it is just "a.au3".
    return QStringLiteral("%1:%2").arg(title).arg(m_views.indexOf(view) + 1);
}

QString ScriptSession::text() const
{
    return primaryView() ? primaryView()->text() : QString();
}

void ScriptSession::setText(const QString &text)
{
    if (EditorView *view = primaryView())
        view->setText(text);
}

void ScriptSession::replaceTextUndoable(const QString &text)
{
    EditorView *view = primaryView();
    if (!view)
        return;
    view->beginUndoAction();
    view->replacePositions(0, view->textLength(), text);
    view->endUndoAction();
    // The save point is set after the replacement, so undoing it makes the script modified again.
    view->setModified(false); // the control's save point: undo makes the script modified
    view->colouring().RecolourDocument();
}

} // namespace tovix::shell
