/*
 * Carries out the editing aids' insertions and block edits on whichever view is active when the
 * call comes. Each one is turned into a language-service TextEdit and handed to ApplyEdit. The
 * constructor registers the Pretty Print and Comment handlers and loads the template folder, so
 * the template manager has its list before any insertion by index. Pretty print and the
 * application's insertion first point the view's own catalogue at the aids' call describer.
 */
#include "shell/aids/ScriptInsertion.h"

#include "core/Settings.h"
#include "language/CommandTemplates.h"
#include "language/Completion.h"
#include "language/PrettyPrinterBlockEdits.h"
#include "shell/aids/AidContext.h"
#include "shell/aids/TemplateNameDialog.h"
#include "shell/aids/ViewEditing.h"
#include "shell/base/FeatureContext.h"
#include "shell/base/ShellSettings.h"
#include "shell/documents/DocumentManager.h"
#include "shell/editor/EditorView.h"
#include "shell/editor/ViewColouring.h"
#include "shell/frame/CommandRegistry.h"
#include "shell/frame/CommandTable.h"

namespace tovix::shell {

ScriptInsertion::ScriptInsertion(const FeatureContext &context, const AidContext &aids,
                                 QObject *parent)
    : QObject(parent), m_context(context), m_aids(aids)
{
    // The default runs the dialog modally. Because this is a public std::function, it can be
    // replaced before addToOwnTemplates runs.
    runTemplateDialog = [](TemplateNameDialog &dialog) { dialog.exec(); };
    reloadTemplateFolder();
    context.commands.setHandler(cmd::PrettyPrint, [this] { prettyPrint(); });
    context.commands.setHandler(cmd::Comment, [this] { toggleComment(); });
}

EditorView *ScriptInsertion::view() const
{
    // Null when no script view is active. Every method that edits checks this and then does
    // nothing.
    return m_context.documents.activeView();
}

void ScriptInsertion::reloadTemplateFolder()
{
    const QString folder = m_context.settings.text(core::setting::kTemplateDirectory);
    // An empty setting falls back to the default folder. Refresh comes after SetFolder, so it
    // works on the new folder.
    m_templates.SetFolder(folder.isEmpty() ? core::DefaultTemplateFolder() : folder);
    m_templates.Refresh();
}

language::PrettyPrintMode ScriptInsertion::prettyPrintMode() const
{
    // The setting is read on every call, so a changed option applies to the next print.
    return language::PrettyPrintModeFromSetting(
        m_context.settings.number(core::setting::kPrettyPrintMode));
}

void ScriptInsertion::prettyPrint()
{
    if (EditorView *v = view()) {
        // This is set on every call, before printing, so the per-view catalogue the printer
        // consults asks the aids' describer.
        ViewAidState::of(*v).catalogue().SetCallDescriber(&m_aids.describer());
        PrettyPrintView(*v, prettyPrintMode());
    }
}

void ScriptInsertion::toggleComment()
{
    EditorView *v = view();
    // When refusedInWysiwyg says so for the current status, nothing is edited.
    if (!v || m_aids.refusedInWysiwyg(m_context.status))
        return;
    // The language services take UTF-16 offsets, so the control's byte selection is converted
    // first.
    const CharSelection s = SelectionOf(*v);
    ApplyEdit(*v, language::ToggleComment(v->text(), s.start, s.end));
}

void ScriptInsertion::wrapInIf()
{
    EditorView *v = view();
    if (!v)
        return;
    const CharSelection s = SelectionOf(*v);
    ApplyEdit(*v, language::WrapInIf(v->text(), s.start, s.end));
    // Only this edit marks the script document modified, and only when the view has one.
    if (v->scriptDocument())
        v->scriptDocument()->setModified(true);
}

void ScriptInsertion::InsertIntoActiveScript(const QString &text, bool reformat)
{
    if (EditorView *v = view()) {
        ViewAidState::of(*v).catalogue().SetCallDescriber(&m_aids.describer());
        shell::InsertIntoActiveScript(*v, text, reformat, prettyPrintMode());
    }
}

bool ScriptInsertion::insertCommand(int id)
{
    EditorView *v = view();
    // Command templates are tried before insert texts. A found id returns true even with no view,
    // so it counts as handled although nothing is inserted.
    if (const language::CommandTemplate *t = language::FindCommandTemplate(id)) {
        if (v) {
            const qsizetype caret = CharacterOffset(*v, v->caretPosition());
            ApplyEdit(*v, language::InsertLinesBelow(v->text(), caret, t->lines));
        }
        return true;
    }
    if (const language::InsertText *t = language::FindInsertText(id)) {
        if (v) {
            ApplyEdit(*v, language::InsertAtCaret(v->text(), SelectionOf(*v).start, t->text));
            // Ids from kFirstControlCallCommandId upwards also get the caret's block coloured
            // again after the edit.
            if (id >= language::kFirstControlCallCommandId)
                v->colouring().ColourCaretBlock(v->caretLine());
        }
        return true;
    }
    return false;
}

void ScriptInsertion::insertUserTemplate(int index)
{
    EditorView *v = view();
    // A negative index, an index at or past Count, or no view leaves the script untouched.
    if (!v || index < 0 || index >= m_templates.Count())
        return;
    // The template text takes the control's line ends before it goes in at the selection start.
    const QString text = EditorView::toControlLineEnds(m_templates.TextAt(index));
    ApplyEdit(*v, language::InsertAtCaret(v->text(), SelectionOf(*v).start, text));
}

void ScriptInsertion::insertAtSelection(const QString &text)
{
    if (EditorView *v = view())
        ApplyEdit(*v, language::InsertAtCaret(v->text(), SelectionOf(*v).start, text));
}

void ScriptInsertion::insertIntoStatement(const QString &text)
{
    // The text goes into the statement around the caret line, not at the caret.
    if (EditorView *v = view())
        ApplyEdit(*v, language::InsertIntoStatement(v->text(), v->caretLine(), text));
}

void ScriptInsertion::addToOwnTemplates()
{
    EditorView *v = view();
    if (!v)
        return;
    // The dialog saves the selection itself. Nothing here depends on how it ended.
    TemplateNameDialog dialog(m_templates, v->selectedText(), &m_context.window);
    runTemplateDialog(dialog);
}

void ScriptInsertion::openTemplateDirectory()
{
    m_aids.openUrl(QUrl::fromLocalFile(m_templates.Folder()));
}

} // namespace tovix::shell
