// Templates and insertion: what the editing aids put into a script. The built-in command
// templates (below the caret line), the system variables and control-interface calls (at the
// selection start), the chosen entries of the context menus (screen elements at the
// selection start, keyword options and call parameters into the statement), the user's own
// templates (listed, inserted, saved from a selection), the application's insertion into the
// active script, and the block edits Pretty Print, Comment and wrap in if/endif.
//
// Every change is one undo step on the active view and is recoloured (ViewEditing).
#pragma once

#include "core/TemplateFolder.h"
#include "language/PrettyPrinter.h"

#include <QObject>

#include <functional>

namespace tovix::shell {

struct AidContext;
struct FeatureContext;
class EditorView;
class TemplateNameDialog;

class ScriptInsertion : public QObject
{
    Q_OBJECT
public:
    ScriptInsertion(const FeatureContext &context, const AidContext &aids, QObject *parent);

    core::Template_Manager &templates() { return m_templates; }
    // Reads "Tovix Editor.TemplateDirectory" again (after the options dialog) and refreshes.
    void reloadTemplateFolder();

    // Runs the template-name dialog. Default: exec().
    std::function<void(TemplateNameDialog &)> runTemplateDialog;

    // The commands, on the active view (nothing without one).
    void prettyPrint();
    void toggleComment();
    void wrapInIf();
    void addToOwnTemplates();
    void openTemplateDirectory();
    // What a built-in command id inserts (a command template, a system variable, a
    // control-interface call); false for any other id.
    bool insertCommand(int id);
    void insertUserTemplate(int index);
    // A chosen menu entry: at the selection start, or into the caret's statement.
    void insertAtSelection(const QString &text);
    void insertIntoStatement(const QString &text);

    // The application's insertion into the active script (the icon picker, screen elements
    // and the assistant use it).
    void InsertIntoActiveScript(const QString &text, bool reformat);

    language::PrettyPrintMode prettyPrintMode() const;

private:
    EditorView *view() const;

    const FeatureContext &m_context;
    const AidContext &m_aids;
    core::Template_Manager m_templates;
};

} // namespace tovix::shell
