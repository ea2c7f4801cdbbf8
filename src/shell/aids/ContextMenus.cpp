/*
 * Builds the editor's popup menus from the language services and carries out the entry the user
 * picks. Each showing builds a fresh menu model from a MenuContext (catalogue, template names,
 * screen lists, the caret's joined statement and its referenced file), fills a QMenu with it, runs
 * it through runMenu and hands the chosen id to dispatch together with the same model. dispatch
 * tries user templates, insertion commands, texts the model resolves, fixed ids and, last, the
 * window's command table. The debugger menu stores the clicked variable in m_watchKind and
 * m_watchName, and a later watch entry emits watchWanted with them.
 */
#include "shell/aids/ContextMenus.h"
#include "shell/base/EditModes.h"

#include "core/UiText.h"
#include "hostlink/Debugger.h"
#include "language/Completion.h"
#include "language/KeywordOptions.h"
#include "shell/aids/AidContext.h"
#include "shell/aids/DocumentationLookup.h"
#include "shell/aids/MenuPopup.h"
#include "shell/aids/ScriptInsertion.h"
#include "shell/aids/ViewEditing.h"
#include "shell/base/FeatureContext.h"
#include "shell/base/Prompts.h"
#include "shell/base/StatusSink.h"
#include "shell/check/DialogSyntaxcheck.h" // completes SyntaxCheckCommand.h
#include "shell/check/SyntaxCheckCommand.h"
#include "shell/documents/DocumentManager.h"
#include "shell/editor/EditorView.h"
#include "shell/frame/CommandRegistry.h"
#include "shell/frame/CommandTable.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

namespace tovix::shell {
namespace {

namespace MenuId = language::MenuId;

constexpr int kKeyTipMs = 2000;  // balloon of a key (F4)
constexpr int kMenuOffsetY = 20; // a right-click menu opens this much below the click

// Gives language::OpenReferencedFile its questions, messages, status reports and document opening
// through the window; it holds the context by reference and is made for a single call.
class FileUi final : public language::ReferencedFileUi
{
public:
    explicit FileUi(const FeatureContext &context) : m_context(context) {}
    bool AskYesNo(const QString &question) override
    {
        // Only a Yes answer gives true; any other answer gives false.
        return showPrompt(
                   {&m_context.window, {}, question, PromptIcon::Question, PromptButtons::YesNo}) ==
               PromptAnswer::Yes;
    }
    void ShowMessage(const QString &text) override
    {
        showPrompt({&m_context.window, {}, text, PromptIcon::Information, PromptButtons::Ok});
    }
    void ReportStatus(StatusKind kind) override { ReportSyntaxStatus(m_context.status, kind); }
    void OpenDocument(const QString &path) override { m_context.documents.OpenDocumentFile(path); }

private:
    const FeatureContext &m_context;
};

// Both ends count: inRange(5, 5, 5) is true.
bool inRange(int id, int first, int last)
{
    return id >= first && id <= last;
}

} // namespace

ContextMenus::ContextMenus(const FeatureContext &context, const AidContext &aids,
                           ScriptInsertion &insertion, DocumentationLookup &docu, QObject *parent)
    : QObject(parent), m_context(context), m_aids(aids), m_insertion(insertion), m_docu(docu)
{
    // The default reads the chosen action's data as the id; a dismissed menu gives a null action
    // and so 0.
    runMenu = [](QMenu &menu, const QPoint &at) { return ChosenId(menu.exec(at)); };
    context.commands.setHandler(cmd::InsertCommand, [this] { showCommandMenu(QCursor::pos()); });
    // Ctrl+Q is attached only when the table has an action for the command; adding that action to
    // the window with WindowShortcut makes the key work wherever the focus is inside the window.
    if (QAction *insert = context.commands.action(cmd::InsertCommand)) {
        insert->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
        insert->setShortcutContext(Qt::WindowShortcut);
        context.window.addAction(insert);
    }
}

// The catalogue belongs to the view's aid state, so the describer is set on it at every call. The
// statement is joined from the lines around the caret, and the referenced file comes from the
// statement's first line, looked up with the document's path (an empty path for a view without a
// script document).
language::MenuContext ContextMenus::menuContext(EditorView &v) const
{
    ViewAidState &state = ViewAidState::of(v);
    state.catalogue().SetCallDescriber(&m_aids.describer());
    language::MenuContext context;
    context.catalogue = &state.catalogue();
    for (int i = 0; i < m_insertion.templates().Count(); ++i)
        context.templateNames.append(m_insertion.templates().NameAt(i));
    context.screens = &m_aids.screens();
    const QString text = v.text();
    const language::StatementLines statement = language::StatementAround(text, v.caretLine());
    context.statement = language::JoinedStatement(text, statement);
    context.referencedFile = language::ReferencedFileOfLine(
        text, statement.first, v.scriptDocument() ? v.scriptDocument()->filePath() : QString(),
        m_aids.runtime());
    return context;
}

void ContextMenus::show(const language::ContextMenu &menu, const QPoint &at, bool withWrapInIf)
{
    // The popup is parented to the window and lives only for this call; the default runMenu blocks
    // until a choice or a dismissal.
    QMenu popup(&m_context.window);
    FillPopup(popup, menu.items);
    if (withWrapInIf) {
        popup.addSeparator();
        // The entry carries kWrapInIfCommandId as its data, which dispatch recognises.
        popup.addAction(core::UiText(u"wrap_in_if"))->setData(kWrapInIfCommandId);
    }
    dispatch(runMenu(popup, at), menu);
}

void ContextMenus::showCommandMenu(const QPoint &globalPos)
{
    // Nothing happens when no view is active.
    if (EditorView *v = m_context.documents.activeView())
        show(language::BuildCommandMenu(menuContext(*v)), globalPos);
}

void ContextMenus::showContextMenu(EditorView &v, const QPoint &globalPos)
{
    // The check comes first, so a refused right click leaves the caret where it was.
    if (m_aids.refusedInWysiwyg(m_context.status))
        return;
    const QPoint at = globalPos + QPoint(0, kMenuOffsetY);
    const bool debugging = m_aids.modes.debugging();
    // With a selection outside debugging the caret is not moved, so the selection survives, and
    // the keyword menu is built with true as its second argument and gets the wrap entry.
    if (v.hasSelectedText() && !debugging) {
        show(language::BuildKeywordMenu(menuContext(v), true), at, true);
        return;
    }
    // The caret goes to the clicked character, then to the start of its statement.
    v.moveCaretTo(v.positionAtPoint(v.viewport()->mapFromGlobal(globalPos)));
    const int first = language::StatementAround(v.text(), v.caretLine()).first;
    v.moveCaretTo(v.lineStart(first));
    // Blank is judged from the statement's first line.
    const bool blank = v.lineText(first).trimmed().isEmpty();
    switch (language::ChooseContextMenu(false, false, debugging, blank)) {
    case language::ContextMenuKind::Debugger: {
        // The variable under the click, remembered for the watch entry.
        const QPoint local = v.viewport()->mapFromGlobal(globalPos);
        // The position is taken from the click again, because the caret now sits at the statement
        // start.
        int line = 0, index = 0;
        v.lineIndexFromPosition(int(v.positionAtPoint(local)), &line, &index);
        // The index is clamped at 0 so a negative index cannot turn into a huge size_t.
        const auto variable = hostlink::VariableAt(v.lineText(line).toStdU16String(),
                                                   std::size_t(std::max(0, index)));
        // Both fields are cleared when no variable is found, so dispatch sees an empty name and
        // emits no stale watch.
        m_watchKind = variable ? QString::fromStdU16String(variable->kind) : QString();
        m_watchName = variable ? QString::fromStdU16String(variable->name) : QString();
        // Kind A and name B give the text A[B]; without a variable the text is empty.
        show(language::BuildDebuggerMenu(variable ? m_watchKind + u'[' + m_watchName + u']'
                                                  : QString()),
             at);
        break;
    }
    case language::ContextMenuKind::Command:
        show(language::BuildCommandMenu(menuContext(v)), at);
        break;
    default:
        show(language::BuildKeywordMenu(menuContext(v)), at);
        break;
    }
}

ContextMenus::KeywordPopup ContextMenus::keywordOptionsMenu(EditorView &v)
{
    const language::KeywordOptionsPopup options =
        language::KeywordOptionsOfLine(CaretStatement(v), ViewAidState::of(v).catalogue());
    // Without options no menu is built; the message goes back for the balloon.
    if (!options.show)
        return {std::nullopt, options.message};
    // The keyword menu, its docu entry named for the keyword and its options submenu holding
    // the keyword's options only.
    language::ContextMenu menu = language::BuildKeywordMenu(menuContext(v));
    // Every docu entry takes the keyword's own text. Every popup whose first child lies in the
    // option to call-parameter range gets the keyword's options instead, option i with id
    // kFirstOption + i, so the third option gets kFirstOption + 2.
    for (language::MenuItem &item : menu.items) {
        if (item.kind == language::MenuItem::Kind::Command && item.id == MenuId::kShowDocu)
            item.text = options.docuItemText;
        if (item.kind != language::MenuItem::Kind::Popup || item.children.empty() ||
            !inRange(item.children.front().id, MenuId::kFirstOption, MenuId::kLastCallParameter))
            continue;
        item.children.clear();
        for (int i = 0; i < options.options.size(); ++i)
            item.children.push_back(
                language::MenuItem::Command(options.options[i], MenuId::kFirstOption + i));
    }
    // ChosenText resolves option ids against this list; the call parameters are cleared because
    // the submenu now holds options only.
    menu.options = options.options;
    menu.callParameters.clear();
    return {std::move(menu), {}};
}

void ContextMenus::showKeywordOptions()
{
    EditorView *v = m_context.documents.activeView();
    if (!v || m_aids.refusedInWysiwyg(m_context.status))
        return;
    const KeywordPopup popup = keywordOptionsMenu(*v);
    if (!popup.menu) {
        // The balloon appears at the caret for kKeyTipMs milliseconds.
        v->ShowViewTip(popup.message, v->caretGlobalPos(), kKeyTipMs);
        return;
    }
    // The popup opens at the caret, not at the mouse.
    show(*popup.menu, v->caretGlobalPos());
}

std::optional<QString> ContextMenus::referencedFileOfCaretLine(EditorView &v) const
{
    const QString text = v.text();
    const int first = language::StatementAround(text, v.caretLine()).first;
    return language::ReferencedFileOfLine(
        text, first, v.scriptDocument() ? v.scriptDocument()->filePath() : QString(),
        m_aids.runtime());
}

void ContextMenus::openFileOfCaretLine()
{
    EditorView *v = m_context.documents.activeView();
    if (!v)
        return;
    if (const std::optional<QString> file = referencedFileOfCaretLine(*v))
        openReferencedFile(*file);
}

void ContextMenus::openReferencedFile(const QString &name)
{
    EditorView *v = m_context.documents.activeView();
    // The active document's path goes along with the name, empty when no script document is
    // active.
    const QString active = v && v->scriptDocument() ? v->scriptDocument()->filePath() : QString();
    FileUi ui(m_context);
    language::OpenReferencedFile(name, active, ui);
}

void ContextMenus::dispatch(int id, const language::ContextMenu &menu)
{
    // Id 0 means the menu was dismissed.
    if (id == 0)
        return;
    // The template range is checked before insertCommand; an id of kFirstTemplate + 2 inserts the
    // third user template.
    if (inRange(id, MenuId::kFirstTemplate, MenuId::kLastTemplate)) {
        m_insertion.insertUserTemplate(id - MenuId::kFirstTemplate);
        return;
    }
    if (m_insertion.insertCommand(id))
        return;
    // Texts the menu resolves are inserted: option and call-parameter ids into the statement, all
    // others at the selection.
    if (const std::optional<QString> chosen = menu.ChosenText(id)) {
        if (inRange(id, MenuId::kFirstOption, MenuId::kLastOption) ||
            inRange(id, MenuId::kFirstCallParameter, MenuId::kLastCallParameter))
            m_insertion.insertIntoStatement(*chosen);
        else
            m_insertion.insertAtSelection(*chosen);
        return;
    }
    switch (id) {
    case MenuId::kShowDocu:
        m_docu.showDocu();
        return;
    case MenuId::kOpenFile:
        openFileOfCaretLine();
        return;
    case MenuId::kAddToOwnTemplates:
        m_insertion.addToOwnTemplates();
        return;
    case MenuId::kOpenTemplateDirectory:
        m_insertion.openTemplateDirectory();
        return;
    case kWrapInIfCommandId:
        m_insertion.wrapInIf();
        return;
    case MenuId::kWatchVariable:
        // The name is set only when the last debugger menu found a variable under the click.
        if (!m_watchName.isEmpty())
            emit watchWanted(m_watchKind, m_watchName);
        return;
    default:
        break;
    }
    // The edit commands, the icon picker, the assistant and the debugger entries are
    // commands of the window (an entry of a feature still to come says so).
    if (m_context.commands.action(id))
        m_context.commands.trigger(id);
}

} // namespace tovix::shell
