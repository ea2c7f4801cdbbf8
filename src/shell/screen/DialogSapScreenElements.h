// The screen-elements window: the four lists the runtime reports for the current SAP screen
// (screen elements, grid view columns, table control columns, toolbar buttons) on four tabs,
// the lines of the active script that mention the chosen screen element, and the insertion
// of a reference to the chosen row at the caret.
//
// Everything is fetched afresh from the runtime at every fill (creation, Refresh, a tab
// change, a re-show); nothing is kept. A failed fetch leaves the list empty. The window is
// made once and hidden by its close button; its placement is "WindowState.ScreenElements".
// The three insert options are the settings "Tovix Editor.InsertWithPosition",
// "InsertTechnicalName" and "InsertWithoutComment", written at every click.
//
// Layout: the lists stand side by side below the tab bar, their tops at 55 pixels times the
// display scale; each grows by half the change of the window's width and by all of the
// change of its height, the occurrences list 10 pixels right of the element list.
#pragma once

#include "shell/base/ToolWindow.h"
#include "shell/screen/ScreenElementRows.h"

#include <QItemSelection>
#include <QRect>

#include <array>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QTabBar;
class QTreeView;

namespace tovix::hostlink {
class HostLink;
}

namespace tovix::shell {

class EditorView;
class ScreenListModel;

// What the window needs of the application.
struct ScreenElementsServices
{
    std::function<hostlink::HostLink &()> link;
    std::function<EditorView *()> activeView; // null without an active script
    // Inserts at the caret of the active script as one undoable step.
    std::function<void(const QString &text)> insert;
    int tab = 0;                             // the tab to select at creation
    std::function<void(int tab)> tabChanged; // the application remembers it
};

struct ScreenListsGeometry
{
    QRect elements;
    QRect occurrences;
};

// Where the two lists go in a client area of that size. created*: as at creation.
ScreenListsGeometry LayOutScreenLists(QSize createdClient, QSize createdElements,
                                      QSize createdOccurrences, QSize client, double scale);

class DialogSapScreenElements : public ToolWindow
{
    Q_OBJECT
public:
    DialogSapScreenElements(ShellSettings &settings, ToolWindows &registry,
                            ScreenElementsServices services);
    ~DialogSapScreenElements() override;

    // Shows the window again (maximized when it was), in front, and refreshes the lists.
    void Reshow();
    // Button 1034: both lists emptied, the element list filled for the current tab.
    void Refresh();
    // As a click on the tab.
    void SelectTab(int index);
    int currentTab() const;
    // As a click on a heading of the element list.
    void SortByColumn(int column);
    // Button 1107 / double click: the selected row's text at the caret of the active script.
    void InsertSelected();
    // Double click on an occurrence: the caret to the start of its line.
    void GoToOccurrence(int row);
    // The text the selected row would insert (empty without a selection).
    QString SelectedInsertion();

    QTabBar *tabBar() const { return m_tabs; }
    QTreeView *elementList() const { return m_elementList; }
    QTreeView *occurrenceList() const { return m_occurrenceList; }
    ScreenListModel &elements() const { return *m_elements; }
    ScreenListModel &occurrences() const { return *m_occurrences; }
    QCheckBox *withPosition() const { return m_withPosition; }
    QCheckBox *technicalName() const { return m_technicalName; }
    QCheckBox *withoutComment() const { return m_withoutComment; }
    QPushButton *refreshButton() const { return m_refresh; }
    QPushButton *insertButton() const { return m_insert; }
    bool isCreated() const { return m_created; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void setTabColumns();
    void fill();
    void showOccurrences(int row);
    void onSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected);
    void layOut();
    InsertOptions options(); // as the settings hold them
    QCheckBox *optionBox(QStringView key, QStringView setting);

    ScreenElementsServices m_services;
    QTabBar *m_tabs = nullptr;
    QLabel *m_elementLabel = nullptr;
    QLabel *m_occurrenceLabel = nullptr;
    QPushButton *m_refresh = nullptr;
    QPushButton *m_insert = nullptr;
    QCheckBox *m_withPosition = nullptr;
    QCheckBox *m_technicalName = nullptr;
    QCheckBox *m_withoutComment = nullptr;
    QTreeView *m_elementList = nullptr;
    QTreeView *m_occurrenceList = nullptr;
    ScreenListModel *m_elements = nullptr;
    ScreenListModel *m_occurrences = nullptr;
    // Per column: the direction of its next sort (true: ascending); flips at every sort.
    std::array<bool, 8> m_nextAscending{};
    bool m_created = false;
};

} // namespace tovix::shell
