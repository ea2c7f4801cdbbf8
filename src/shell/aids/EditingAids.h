// The editing aids of the script views, assembled: templates and insertion (ScriptInsertion),
// the context menus with F4 and Open File (ContextMenus), and the documentation lookup of F1
// (DocumentationLookup), with what they share (AidContext).
//
// This class only wires the views to them: a right click asks for the context menu, F1 and
// F4 are the view's own keys (they win over the window's shortcuts while a script view has
// the focus), and a double click on a line that refers to a file opens that file.
#pragma once

#include "shell/aids/AidContext.h"

#include <QObject>
#include <QSet>

namespace tovix::shell {

struct FeatureContext;
class ContextMenus;
class DocumentationLookup;
class EditorView;
class ScriptInsertion;

class EditingAids : public QObject
{
    Q_OBJECT
public:
    // modes: asked, never set; runtime: what the runtime knows (the "no runtime" answers
    // without one).
    EditingAids(const FeatureContext &context, const EditModes &modes,
                const RuntimeServices &runtime);

    AidContext &shared() { return m_aids; }
    ScriptInsertion &insertion() { return *m_insertion; }
    ContextMenus &menus() { return *m_menus; }
    DocumentationLookup &docu() { return *m_docu; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchView(EditorView *view);

    const FeatureContext &m_context;
    AidContext m_aids;
    ScriptInsertion *m_insertion = nullptr;
    DocumentationLookup *m_docu = nullptr;
    ContextMenus *m_menus = nullptr;
    QSet<EditorView *> m_watched;
};

} // namespace tovix::shell
