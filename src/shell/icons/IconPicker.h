// The icon picker window: all SAP icons as a grid of 33 columns with their names in the
// user's language, a search over the names, the chosen theme's images, and the line that
// names the icon under the mouse.
//
// Insert mode (modeless): a double-click or "Insert Icon-Guid" gives the icon to the
// statement under the caret (ReplaceIcon), else inserts its four-character code at the
// caret; "Insert Pushbutton" inserts a ready Pushbutton statement; "Replace Icon" only
// replaces. Choose mode (modal, for the runtime's WYSIWYG editing): a double-click hands the
// code's two characters to the receiver and closes; there is no context menu. A cell that a
// search left empty offers nothing: no choice, no menu, no line.
//
// The window reads "icons.csv" when it opens (IconTable) and keeps the table while it
// exists. Its placement is stored as "WindowState.IconPicker".
#pragma once

#include "shell/base/ToolWindow.h"
#include "shell/icons/IconTable.h"

#include <functional>

class QComboBox;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QTableView;

namespace tovix::shell {

class EditorView;
class IconGridModel;

enum class IconPickerMode { Insert, Choose };

// What the picker does with a choice; the feature that opens it fills these in.
struct IconPickerActions
{
    std::function<EditorView *()> activeView;        // insert mode
    std::function<void(const QString &)> insertText; // InsertIntoActiveScript without reformat
    std::function<void(QChar, QChar)> chosen;        // choose mode: the code's two characters
    std::function<void(const QString &, PromptIcon)> report; // loading messages; default boxes
};

class IconPicker : public ToolWindow
{
    Q_OBJECT
public:
    IconPicker(ShellSettings &settings, ToolWindows &registry, IconPickerMode mode,
               IconPickerActions actions);
    ~IconPicker() override;

    IconPickerMode mode() const { return m_mode; }
    const IconTable &table() const { return m_table; }
    IconGridModel &grid() { return *m_model; }
    QTableView *gridView() const { return m_view; }
    QLineEdit *searchEdit() const { return m_search; }
    QLineEdit *hoverLine() const { return m_hover; }
    QComboBox *themeList() const { return m_theme; }

    // The commands on icon n (a cell of the grid).
    void chooseIcon(int icon); // double-click and "Insert Icon-Guid"
    void insertPushbutton(int icon);
    void replaceIcon(int icon);  // "Replace Icon"
    void showIconLine(int icon); // hover and click
    void search();               // "Search" and Enter
    void showAll();              // "Show all"

private:
    // A cell that shows an icon (a search leaves the others empty).
    bool choosable(int icon) const;
    void openContextMenu(const QPoint &pos);
    void changeTheme(int theme);

    IconPickerMode m_mode;
    IconPickerActions m_actions;
    IconTable m_table;
    IconGridModel *m_model = nullptr;
    QTableView *m_view = nullptr;
    QLineEdit *m_search = nullptr;
    QLineEdit *m_hover = nullptr;
    QComboBox *m_theme = nullptr;
};

} // namespace tovix::shell
