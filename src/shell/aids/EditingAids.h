// The editing aids of the script views: Pretty Print, Comment, wrap in if/endif, Insert
// Command (Ctrl+Q) with the built-in templates, system variables and control-interface calls,
// the right-click menus, the keyword options popup (F4), the documentation lookup (F1),
// Open File of the caret line, and the user's own templates.
//
// It installs its handlers on the main window's command registry, listens to the views'
// right clicks, double clicks on referenced files and keys, and applies the language
// services' edits through ViewEditing (one undo step each, recoloured). What needs the
// runtime (screen lists, call descriptions, name resolution) comes through interfaces that
// answer "nothing" until the runtime link sets real ones. Popups, the template-name dialog
// and the browser go through replaceable hooks so that tests drive them.
#pragma once

#include "core/TemplateFolder.h"
#include "language/CallDescriber.h"
#include "language/ContextMenuModel.h"
#include "language/PrettyPrinter.h"
#include "language/ReferencedFile.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSet>
#include <QUrl>

#include <functional>
#include <optional>

class QMenu;

namespace tovix::shell {

class DocumentManager;
class EditorView;
class MainFrame;
class TemplateNameDialog;

// Command id of "wrap in if/endif" (menus only; no ribbon button).
inline constexpr int kWrapInIfCommandId = core::cmd::WrapInIf;

class EditingAids : public QObject
{
    Q_OBJECT
public:
    EditingAids(MainFrame &frame, DocumentManager &documents);

    core::Template_Manager &templates() { return m_templates; }
    // Reads "Tovix Editor.TemplateDirectory" again (after the options dialog) and refreshes.
    void reloadTemplateFolder();

    // Providers of what the runtime knows; by default those the runtime link installed
    // (LinkServices), which answer "nothing" without a runtime. Not owned; null restores
    // the default.
    void setScreenListSource(language::ScreenListSource *source);
    void setCallDescriber(language::CallDescriber *describer);
    void setReferencedFileRuntime(language::ReferencedFileRuntime *runtime);

    // Modes owned elsewhere (the WYSIWYG and debugger features); both off by default.
    std::function<bool()> wysiwygMode;
    std::function<bool()> debugMode;
    // Shows a popup and returns the chosen command id (0 for none). Default: QMenu::exec.
    std::function<int(QMenu &, const QPoint &)> runMenu;
    // Runs the template-name dialog. Default: exec().
    std::function<void(TemplateNameDialog &)> runTemplateDialog;
    // Opens an address in the default browser. Default: QDesktopServices::openUrl.
    std::function<void(const QUrl &)> openUrl;

    // The commands, on the active view (nothing without one).
    void prettyPrint();
    void toggleComment();
    void wrapInIf();
    void showCommandMenu(const QPoint &globalPos);
    void showContextMenu(EditorView &view, const QPoint &globalPos);
    void showKeywordOptions(); // F4
    void showDocu();           // F1
    void openFileOfCaretLine();
    void openReferencedFile(const QString &name);
    void addToOwnTemplates();
    void openTemplateDirectory();
    void showDocumentationStart();
    // Carries out a command id chosen from one of the menus (the menu's lists give the
    // changing entries their meaning).
    void dispatch(int id, const language::ContextMenu &menu);

    // The application's insertion into the active script (the icon picker, screen elements
    // and the assistant use it).
    void InsertIntoActiveScript(const QString &text, bool reformat);

    language::PrettyPrintMode prettyPrintMode() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void install();
    void watchView(EditorView *view);
    EditorView *view(); // the active view, watched for keys and double clicks
    bool refusedInWysiwyg();
    language::MenuContext menuContext(EditorView &view);
    QString caretStatement(EditorView &view) const;
    std::optional<QString> referencedFileOfCaretLine(EditorView &view) const;
    QPoint caretGlobalPos(EditorView &view) const;
    int exec(QMenu &menu, const QPoint &at);
    void insertUserTemplate(int index);
    void openUrlFor(const QString &address);

    MainFrame &m_frame;
    DocumentManager &m_documents;
    core::Template_Manager m_templates;
    language::ScreenListSource &screens() const;
    language::CallDescriber &describer() const;
    language::ReferencedFileRuntime &runtime() const;

    language::ScreenListSource *m_screens = nullptr;
    language::CallDescriber *m_describer = nullptr;
    language::ReferencedFileRuntime *m_runtime = nullptr;
    QSet<EditorView *> m_watched;
};

} // namespace tovix::shell
