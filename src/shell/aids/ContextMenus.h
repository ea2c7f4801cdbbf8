// The editor's context menus and the file a line refers to: the right-click menu (the command
// menu on a blank line, the keyword menu on a line with text, the debugger menu while
// debugging), Insert Command (Ctrl+Q), the keyword options popup of F4 (the keyword menu with
// "Show docu" for the keyword and the keyword's options in its "Keyword Options" submenu),
// and Open File of the caret line (a double click on such a line does the same).
//
// The menus are built by the language services for each showing; the chosen entry is carried
// out here: insertions go to ScriptInsertion, "Show docu" to the documentation lookup, the
// edit commands and the commands of other features to the window's command table.
#pragma once

#include "language/ContextMenuModel.h"

#include <QObject>
#include <QPoint>

#include <functional>
#include <optional>

class QMenu;

namespace tovix::shell {

struct AidContext;
struct FeatureContext;
class DocumentationLookup;
class EditorView;
class ScriptInsertion;

// Command id of "wrap in if/endif" (menus only; no ribbon button).
inline constexpr int kWrapInIfCommandId = core::cmd::WrapInIf;

class ContextMenus : public QObject
{
    Q_OBJECT
public:
    ContextMenus(const FeatureContext &context, const AidContext &aids, ScriptInsertion &insertion,
                 DocumentationLookup &docu, QObject *parent);

    // Shows a popup and returns the chosen command id (0 for none). Default: QMenu::exec.
    std::function<int(QMenu &, const QPoint &)> runMenu;

    void showCommandMenu(const QPoint &globalPos);
    void showContextMenu(EditorView &view, const QPoint &globalPos);
    void showKeywordOptions(); // F4 on the active view
    // The F4 popup for the caret's statement, or nullopt (with the balloon's text) when the
    // keyword is unknown or has no options.
    struct KeywordPopup
    {
        std::optional<language::ContextMenu> menu;
        QString message;
    };
    KeywordPopup keywordOptionsMenu(EditorView &view);

    std::optional<QString> referencedFileOfCaretLine(EditorView &view) const;
    void openFileOfCaretLine();
    void openReferencedFile(const QString &name);
    // Carries out a command id chosen from one of the menus (the menu's lists give the
    // changing entries their meaning).
    void dispatch(int id, const language::ContextMenu &menu);

signals:
    // The debugger menu's "watch": the variable (kind and name) of the caret.
    void watchWanted(const QString &kind, const QString &name);

private:
    language::MenuContext menuContext(EditorView &view) const;
    void show(const language::ContextMenu &menu, const QPoint &at, bool withWrapInIf = false);

    const FeatureContext &m_context;
    const AidContext &m_aids;
    ScriptInsertion &m_insertion;
    DocumentationLookup &m_docu;
    // The variable under the click of the last debugger menu.
    QString m_watchKind;
    QString m_watchName;
};

} // namespace tovix::shell
