/*
 * Creates the three editing aids on one shared AidContext and routes the script views' input to
 * them. The window owns this object and this object owns the aids; the insertion and the lookup
 * are made before ContextMenus, which takes both by reference. Each view that becomes active gets
 * this object as event filter on itself and on its viewport. In the active view F1 and F4 without
 * modifiers and double clicks on lines that refer to a file are taken over; every other event
 * passes on.
 */
#include "shell/aids/EditingAids.h"

#include "shell/aids/ContextMenus.h"
#include "shell/aids/DocumentationLookup.h"
#include "shell/aids/ScriptInsertion.h"
#include "shell/base/FeatureContext.h"
#include "shell/documents/DocumentManager.h"
#include "shell/editor/EditorView.h"

#include <QKeyEvent>

namespace tovix::shell {

EditingAids::EditingAids(const FeatureContext &context, const EditModes &modes,
                         const RuntimeServices &runtime)
    : QObject(&context.window), m_context(context), m_aids(modes, runtime)
{
    m_insertion = new ScriptInsertion(context, m_aids, this);
    m_docu = new DocumentationLookup(context, m_aids, this);
    m_menus = new ContextMenus(context, m_aids, *m_insertion, *m_docu, this);
    connect(&context.documents, &DocumentManager::contextMenuWanted, this,
            [this](const QPoint &at) {
                if (EditorView *v = m_context.documents.activeView())
                    m_menus->showContextMenu(*v, at);
            });
    connect(&context.documents, &DocumentManager::activeViewChanged, this,
            [this](EditorView *v) { watchView(v); });
    // The view already active at construction sends no activeViewChanged, so it is watched here.
    watchView(context.documents.activeView());
}

void EditingAids::watchView(EditorView *v)
{
    // m_watched keeps a view that becomes active again from getting the filter twice; a destroyed
    // view is removed from it.
    if (!v || m_watched.contains(v))
        return;
    m_watched.insert(v);
    v->installEventFilter(this);
    v->viewport()->installEventFilter(this); // mouse events arrive at the viewport
    connect(v, &QObject::destroyed, this, [this, v] { m_watched.remove(v); });
}

bool EditingAids::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride &&
        type != QEvent::MouseButtonDblClick)
        return QObject::eventFilter(watched, event);
    auto *v = qobject_cast<EditorView *>(watched);
    // Viewport events arrive with the viewport as the watched object; its parent is the view.
    if (!v && watched->parent())
        v = qobject_cast<EditorView *>(watched->parent()); // the viewport
    // Views that are not active are left alone.
    if (!v || v != m_context.documents.activeView())
        return QObject::eventFilter(watched, event);
    if (type == QEvent::MouseButtonDblClick) {
        // A double click on a line that refers to a file opens it, creating what is missing.
        if (m_menus->referencedFileOfCaretLine(*v)) {
            m_menus->openFileOfCaretLine();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
    const auto *keyEvent = static_cast<QKeyEvent *>(event);
    const int key = keyEvent->key();
    // Keys with any modifier, Shift+F1 for instance, pass through.
    if (keyEvent->modifiers() != Qt::NoModifier || (key != Qt::Key_F1 && key != Qt::Key_F4))
        return QObject::eventFilter(watched, event);
    if (type == QEvent::ShortcutOverride) {
        // In a script view F1 and F4 are the view's keys, not the window's shortcuts.
        event->accept();
        return QObject::eventFilter(watched, event);
    }
    if (key == Qt::Key_F1)
        m_docu->showDocu();
    else
        m_menus->showKeywordOptions();
    return true;
}

} // namespace tovix::shell
