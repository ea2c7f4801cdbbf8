#include "shell/aids/EditingAids.h"

#include "core/Settings.h"
#include "core/UiText.h"
#include "language/CommandTemplates.h"
#include "language/Completion.h"
#include "language/KeywordOptions.h"
#include "language/PrettyPrinterBlockEdits.h"
#include "shell/aids/HelpPageWindow.h"
#include "shell/aids/MenuPopup.h"
#include "shell/aids/TemplateNameDialog.h"
#include "shell/aids/ViewEditing.h"
#include "shell/app/DocumentManager.h"
#include "shell/app/Prompts.h"
#include "shell/app/ShellSettings.h"
#include "shell/check/DialogSyntaxcheck.h"
#include "shell/check/SyntaxCheckCommand.h"
#include "shell/editor/EditorView.h"
#include "shell/editor/ViewColouring.h"
#include "shell/frame/CommandRegistry.h"
#include "shell/frame/CommandTable.h"
#include "shell/frame/MainFrame.h"
#include "shell/link/LinkServices.h"

#include <QAction>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>

namespace tovix::shell {

namespace {

using Sci = QsciScintillaBase;
namespace MenuId = language::MenuId;

constexpr int kKeyTipMs = 2000;  // balloon of a key (F4)
constexpr int kDocuTipMs = 3000; // balloon of the documentation lookup
constexpr int kMenuOffsetY = 20; // a right-click menu opens this much below the click

// The documentation base address, when set; otherwise the manual shipped with the editor.

class FileUi final : public language::ReferencedFileUi
{
public:
    FileUi(MainFrame &frame, DocumentManager &documents) : m_frame(frame), m_documents(documents) {}
    bool AskYesNo(const QString &question) override
    {
        return showPrompt({&m_frame, {}, question, PromptIcon::Question, PromptButtons::YesNo}) ==
               PromptAnswer::Yes;
    }
    void ShowMessage(const QString &text) override
    {
        showPrompt({&m_frame, {}, text, PromptIcon::Information, PromptButtons::Ok});
    }
    void ReportStatus(StatusKind kind) override { ReportSyntaxStatus(m_frame, kind); }
    void OpenDocument(const QString &path) override { m_documents.OpenDocumentFile(path); }

private:
    MainFrame &m_frame;
    DocumentManager &m_documents;
};

bool inRange(int id, int first, int last)
{
    return id >= first && id <= last;
}

qsizetype caretOffset(const EditorView &view)
{
    return CharacterOffset(view, view.SendScintilla(Sci::SCI_GETCURRENTPOS));
}

} // namespace

EditingAids::EditingAids(MainFrame &frame, DocumentManager &documents)
    : QObject(&frame), m_frame(frame), m_documents(documents)
{
    wysiwygMode = [] { return false; };
    debugMode = [] { return false; };
    runMenu = [](QMenu &menu, const QPoint &at) { return ChosenId(menu.exec(at)); };
    runTemplateDialog = [](TemplateNameDialog &dialog) { dialog.exec(); };
    openUrl = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    reloadTemplateFolder();
    install();
}

void EditingAids::reloadTemplateFolder()
{
    const QString folder = m_frame.settings().text(core::setting::kTemplateDirectory);
    m_templates.SetFolder(folder.isEmpty() ? core::DefaultTemplateFolder() : folder);
    m_templates.Refresh();
}

void EditingAids::setScreenListSource(language::ScreenListSource *source)
{
    m_screens = source;
}

void EditingAids::setCallDescriber(language::CallDescriber *describer)
{
    m_describer = describer;
}

void EditingAids::setReferencedFileRuntime(language::ReferencedFileRuntime *runtime)
{
    m_runtime = runtime;
}

language::ScreenListSource &EditingAids::screens() const
{
    return m_screens ? *m_screens : LinkServices::screenLists();
}

language::CallDescriber &EditingAids::describer() const
{
    return m_describer ? *m_describer : LinkServices::callDescriber();
}

language::ReferencedFileRuntime &EditingAids::runtime() const
{
    return m_runtime ? *m_runtime : LinkServices::referencedFiles();
}

void EditingAids::install()
{
    CommandRegistry &c = m_frame.commands();
    c.setHandler(cmd::PrettyPrint, [this] { prettyPrint(); });
    c.setHandler(cmd::Comment, [this] { toggleComment(); });
    c.setHandler(cmd::InsertCommand, [this] { showCommandMenu(QCursor::pos()); });
    if (QAction *insert = c.action(cmd::InsertCommand)) {
        insert->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
        insert->setShortcutContext(Qt::WindowShortcut);
        m_frame.addAction(insert);
    }
    if (!c.hasHandler(cmd::HelpDocumentation))
        c.setHandler(cmd::HelpDocumentation, [this] { showDocumentationStart(); });

    connect(&m_documents, &DocumentManager::contextMenuWanted, this, [this](const QPoint &at) {
        if (EditorView *v = view())
            showContextMenu(*v, at);
    });
    connect(&m_documents, &DocumentManager::activeViewChanged, this,
            [this](EditorView *v) { watchView(v); });
    watchView(view());
}

void EditingAids::watchView(EditorView *v)
{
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
    if (!v && watched->parent())
        v = qobject_cast<EditorView *>(watched->parent()); // the viewport
    if (!v || v != m_documents.activeView())
        return QObject::eventFilter(watched, event);
    if (type == QEvent::MouseButtonDblClick) {
        // A double click on a line that refers to a file opens it, creating what is missing.
        if (referencedFileOfCaretLine(*v)) {
            openFileOfCaretLine();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (type == QEvent::ShortcutOverride) {
        // In a script view F1 and F4 are the view's keys, not the window's shortcuts.
        if ((key == Qt::Key_F1 || key == Qt::Key_F4) &&
            static_cast<QKeyEvent *>(event)->modifiers() == Qt::NoModifier)
            event->accept();
        return QObject::eventFilter(watched, event);
    }
    if (static_cast<QKeyEvent *>(event)->modifiers() != Qt::NoModifier)
        return QObject::eventFilter(watched, event);
    if (key == Qt::Key_F1) {
        showDocu();
        return true;
    }
    if (key == Qt::Key_F4) {
        showKeywordOptions();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

EditorView *EditingAids::view()
{
    EditorView *v = m_documents.activeView();
    watchView(v);
    return v;
}

language::PrettyPrintMode EditingAids::prettyPrintMode() const
{
    return language::PrettyPrintModeFromSetting(
        m_frame.settings().number(core::setting::kPrettyPrintMode));
}

bool EditingAids::refusedInWysiwyg()
{
    if (!wysiwygMode())
        return false;
    ReportSyntaxStatus(m_frame, StatusKind::RefusedInWysiwyg);
    return true;
}

int EditingAids::exec(QMenu &menu, const QPoint &at)
{
    return runMenu(menu, at);
}

QString EditingAids::caretStatement(EditorView &v) const
{
    const QString text = v.text();
    return language::JoinedStatement(text, language::StatementAround(text, v.caretLine()));
}

QPoint EditingAids::caretGlobalPos(EditorView &v) const
{
    const long pos = v.SendScintilla(Sci::SCI_GETCURRENTPOS);
    const int x = int(v.SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0, pos));
    const int y = int(v.SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0, pos));
    const int height = int(v.SendScintilla(Sci::SCI_TEXTHEIGHT, 0));
    return v.viewport()->mapToGlobal(QPoint(x, y + height));
}

language::MenuContext EditingAids::menuContext(EditorView &v)
{
    ViewAidState &state = ViewAidState::of(v);
    state.catalogue().SetCallDescriber(&describer());
    language::MenuContext context;
    context.catalogue = &state.catalogue();
    for (int i = 0; i < m_templates.Count(); ++i)
        context.templateNames.append(m_templates.NameAt(i));
    context.screens = &screens();
    const QString text = v.text();
    const language::StatementLines statement = language::StatementAround(text, v.caretLine());
    context.statement = language::JoinedStatement(text, statement);
    context.referencedFile = language::ReferencedFileOfLine(
        text, statement.first, v.scriptDocument() ? v.scriptDocument()->filePath() : QString(),
        runtime());
    return context;
}

void EditingAids::prettyPrint()
{
    if (EditorView *v = view()) {
        ViewAidState::of(*v).catalogue().SetCallDescriber(&describer());
        PrettyPrintView(*v, prettyPrintMode());
    }
}

void EditingAids::toggleComment()
{
    EditorView *v = view();
    if (!v || refusedInWysiwyg())
        return;
    const CharSelection s = SelectionOf(*v);
    ApplyEdit(*v, language::ToggleComment(v->text(), s.start, s.end));
}

void EditingAids::wrapInIf()
{
    EditorView *v = view();
    if (!v)
        return;
    const CharSelection s = SelectionOf(*v);
    ApplyEdit(*v, language::WrapInIf(v->text(), s.start, s.end));
    if (v->scriptDocument())
        v->scriptDocument()->setModified(true);
}

void EditingAids::InsertIntoActiveScript(const QString &text, bool reformat)
{
    if (EditorView *v = view()) {
        ViewAidState::of(*v).catalogue().SetCallDescriber(&describer());
        shell::InsertIntoActiveScript(*v, text, reformat, prettyPrintMode());
    }
}

void EditingAids::showCommandMenu(const QPoint &globalPos)
{
    EditorView *v = view();
    if (!v)
        return;
    const language::ContextMenu menu = language::BuildCommandMenu(menuContext(*v));
    QMenu popup(&m_frame);
    FillPopup(popup, menu.items);
    dispatch(exec(popup, globalPos), menu);
}

void EditingAids::showContextMenu(EditorView &v, const QPoint &globalPos)
{
    if (refusedInWysiwyg())
        return;
    const QPoint at = globalPos + QPoint(0, kMenuOffsetY);
    const bool debugging = debugMode();
    const bool hasSelection = v.hasSelectedText();
    language::ContextMenu menu;
    QMenu popup(&m_frame);
    if (hasSelection && !debugging) {
        menu = language::BuildKeywordMenu(menuContext(v), true);
        FillPopup(popup, menu.items);
        popup.addSeparator();
        popup.addAction(core::UiText(u"wrap_in_if"))->setData(kWrapInIfCommandId);
        dispatch(exec(popup, at), menu);
        return;
    }
    // The caret goes to the clicked character, then to the start of its statement.
    const QPoint local = v.viewport()->mapFromGlobal(globalPos);
    const long clicked = v.SendScintilla(Sci::SCI_POSITIONFROMPOINT, local.x(), local.y());
    v.SendScintilla(Sci::SCI_GOTOPOS, clicked);
    const QString text = v.text();
    const int first = language::StatementAround(text, v.caretLine()).first;
    v.SendScintilla(Sci::SCI_GOTOPOS, v.SendScintilla(Sci::SCI_POSITIONFROMLINE, first));
    const bool blank = v.lineText(first).trimmed().isEmpty();
    switch (language::ChooseContextMenu(false, false, debugging, blank)) {
    case language::ContextMenuKind::Debugger:
        // The variable under the click comes with the debugger.
        menu = language::BuildDebuggerMenu(QString());
        break;
    case language::ContextMenuKind::Command:
        menu = language::BuildCommandMenu(menuContext(v));
        break;
    default:
        menu = language::BuildKeywordMenu(menuContext(v));
        break;
    }
    FillPopup(popup, menu.items);
    dispatch(exec(popup, at), menu);
}

void EditingAids::showKeywordOptions()
{
    EditorView *v = view();
    if (!v || refusedInWysiwyg())
        return;
    ViewAidState &state = ViewAidState::of(*v);
    const language::KeywordOptionsPopup options =
        language::KeywordOptionsOfLine(caretStatement(*v), state.catalogue());
    if (!options.show) {
        v->ShowViewTip(options.message, caretGlobalPos(*v), kKeyTipMs);
        return;
    }
    language::ContextMenu menu;
    menu.options = options.options;
    menu.items.push_back(language::MenuItem::Command(options.docuItemText, MenuId::kShowDocu));
    menu.items.push_back(language::MenuItem::Separator());
    for (int i = 0; i < options.options.size(); ++i)
        menu.items.push_back(
            language::MenuItem::Command(options.options[i], MenuId::kFirstOption + i));
    QMenu popup(&m_frame);
    FillPopup(popup, menu.items);
    dispatch(exec(popup, caretGlobalPos(*v)), menu);
}

void EditingAids::showDocu()
{
    EditorView *v = view();
    if (!v)
        return;
    QString base = m_frame.settings().text(core::setting::kDocumentationAddress);
    if (base.isEmpty())
        base = language::DefaultDocumentationBase();
    const language::DocuLookup lookup = language::LookUpDocumentation(
        caretStatement(*v), ViewAidState::of(*v).catalogue(), base,
        language::HelpLanguageFromSetting(m_frame.settings().number(core::setting::kHelpLanguage)));
    if (lookup.address.isEmpty()) {
        v->ShowViewTip(lookup.message, caretGlobalPos(*v), kDocuTipMs);
        return;
    }
    openUrlFor(lookup.address);
}

void EditingAids::showDocumentationStart()
{
    QString base = m_frame.settings().text(core::setting::kDocumentationAddress);
    if (base.isEmpty())
        base = language::DefaultDocumentationBase();
    const QString page = language::DocumentationStartPage(
        base, m_frame.settings().number(core::setting::kHelpLanguage));
    if (!page.isEmpty())
        openUrlFor(page);
}

void EditingAids::openUrlFor(const QString &address)
{
    const QUrl url(address);
    if (language::HelpDisplayFromSetting(m_frame.settings().number(
            core::setting::kOptionShowBrowserHelp)) == language::HelpDisplay::HelpWindow) {
        if (HelpPageWindow *window = ShowHelpPage(url, openUrl))
            m_frame.registerToolWindow(window);
        return;
    }
    openUrl(url);
}

std::optional<QString> EditingAids::referencedFileOfCaretLine(EditorView &v) const
{
    const QString text = v.text();
    const int first = language::StatementAround(text, v.caretLine()).first;
    return language::ReferencedFileOfLine(
        text, first, v.scriptDocument() ? v.scriptDocument()->filePath() : QString(), runtime());
}

void EditingAids::openFileOfCaretLine()
{
    EditorView *v = view();
    if (!v)
        return;
    if (const std::optional<QString> file = referencedFileOfCaretLine(*v))
        openReferencedFile(*file);
}

void EditingAids::openReferencedFile(const QString &name)
{
    EditorView *v = view();
    const QString active = v && v->scriptDocument() ? v->scriptDocument()->filePath() : QString();
    FileUi ui(m_frame, m_documents);
    language::OpenReferencedFile(name, active, ui);
}

void EditingAids::addToOwnTemplates()
{
    EditorView *v = view();
    if (!v)
        return;
    TemplateNameDialog dialog(m_templates, v->selectedText(), &m_frame);
    runTemplateDialog(dialog);
}

void EditingAids::openTemplateDirectory()
{
    openUrl(QUrl::fromLocalFile(m_templates.Folder()));
}

void EditingAids::insertUserTemplate(int index)
{
    EditorView *v = view();
    if (!v || index < 0 || index >= m_templates.Count())
        return;
    const QString text = EditorView::toControlLineEnds(m_templates.TextAt(index));
    ApplyEdit(*v, language::InsertAtCaret(v->text(), SelectionOf(*v).start, text));
}

void EditingAids::dispatch(int id, const language::ContextMenu &menu)
{
    if (id == 0)
        return;
    EditorView *v = view();
    if (inRange(id, MenuId::kFirstTemplate, MenuId::kLastTemplate)) {
        insertUserTemplate(id - MenuId::kFirstTemplate);
        return;
    }
    if (const language::CommandTemplate *t = language::FindCommandTemplate(id)) {
        if (v)
            ApplyEdit(*v, language::InsertLinesBelow(v->text(), caretOffset(*v), t->lines));
        return;
    }
    if (const language::InsertText *t = language::FindInsertText(id)) {
        if (!v)
            return;
        ApplyEdit(*v, language::InsertAtCaret(v->text(), SelectionOf(*v).start, t->text));
        if (id >= language::kFirstControlCallCommandId)
            v->colouring().ColourCaretBlock(v->caretLine());
        return;
    }
    if (const std::optional<QString> chosen = menu.ChosenText(id)) {
        if (!v)
            return;
        if (inRange(id, MenuId::kFirstOption, MenuId::kLastOption) ||
            inRange(id, MenuId::kFirstCallParameter, MenuId::kLastCallParameter))
            ApplyEdit(*v, language::InsertIntoStatement(v->text(), v->caretLine(), *chosen));
        else
            ApplyEdit(*v, language::InsertAtCaret(v->text(), SelectionOf(*v).start, *chosen));
        return;
    }
    switch (id) {
    case MenuId::kShowDocu:
        showDocu();
        return;
    case MenuId::kOpenFile:
        openFileOfCaretLine();
        return;
    case MenuId::kAddToOwnTemplates:
        addToOwnTemplates();
        return;
    case MenuId::kOpenTemplateDirectory:
        openTemplateDirectory();
        return;
    case kWrapInIfCommandId:
        wrapInIf();
        return;
    default:
        break;
    }
    // The edit commands, the icon picker, the assistant and the debugger entries are
    // commands of the window (an entry of a feature still to come says so).
    if (m_frame.commands().action(id))
        m_frame.commands().trigger(id);
}

} // namespace tovix::shell
