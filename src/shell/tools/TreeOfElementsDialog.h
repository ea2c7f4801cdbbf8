// The tree of elements window: a tree of eight categories of screen-changing keywords with
// the statements found below each keyword, and a list of the statements (keyword, screen
// elements, positions, values, file, line) below the selected entry, filtered by screen
// element, value and file name. The scripts are read on a worker.
#pragma once

#include "shell/base/ResultModel.h"
#include "shell/base/ToolWindow.h"
#include "shell/tools/ToolWindowHelpers.h"
#include "tools/ElementRecords.h"
#include "tools/ToolWorker.h"

#include <vector>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTreeView;

namespace tovix::shell {

class ElementTreeModel;
class ResultListView;

// A row of the list: a statement, or a script that could not be read (its reason in error).
struct ElementListRow
{
    tools::ElementRecord record;
    bool unread = false;
};

class TreeOfElementsDialog : public ToolWindow
{
    Q_OBJECT
public:
    TreeOfElementsDialog(ShellSettings &settings, ToolWindows &registry,
                         ToolWindowServices services, const QString &scriptPath);
    ~TreeOfElementsDialog() override;

    void search();       // "Search": read the scripts, rebuild the tree
    void listSelected(); // "Filter": list the selected entry with the filters
    void reset();        // "Reset": empty the filters, list again
    QTreeView *tree() const { return m_tree; }
    ElementTreeModel *treeModel() const { return m_treeModel; }
    ResultListView *list() const { return m_list; }
    QLineEdit *fileField() const { return m_file; }
    QCheckBox *sameFolder() const { return m_sameFolder; }
    QLineEdit *valueFilter() const { return m_value; }
    const std::vector<tools::ElementRecord> &records() const { return m_records; }

signals:
    void searchFinished();

private:
    void buildWidgets(const QString &scriptPath);
    void wire();

    ToolWindowServices m_services;
    QLineEdit *m_file = nullptr, *m_element = nullptr, *m_value = nullptr, *m_fileName = nullptr;
    QCheckBox *m_sameFolder = nullptr, *m_subfolders = nullptr, *m_elementOn = nullptr,
              *m_valueOn = nullptr, *m_fileNameOn = nullptr;
    QPushButton *m_choose = nullptr, *m_search = nullptr, *m_filter = nullptr, *m_reset = nullptr;
    QTreeView *m_tree = nullptr;
    ElementTreeModel *m_treeModel = nullptr;
    RecordModel<ElementListRow> *m_rows = nullptr; // owned by the list
    ResultListView *m_list = nullptr;
    std::vector<tools::ElementRecord> m_records;
    std::vector<tools::ElementRecord> m_unread; // files not read, with the reason
    tools::ToolRun<tools::ElementRecord> m_run;
};

} // namespace tovix::shell
