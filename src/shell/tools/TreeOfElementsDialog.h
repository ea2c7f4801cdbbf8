// The tree of elements window: a tree of eight categories of screen-changing keywords with
// the statements found below each keyword, and a list of the statements (keyword, screen
// elements, positions, values, file, line) below the selected entry, filtered by screen
// element, value and file name. The scripts are read on a worker.
#pragma once

#include "shell/base/ToolWindow.h"
#include "shell/tools/ToolWindowHelpers.h"
#include "tools/ElementRecords.h"
#include "tools/ToolWorker.h"

#include <vector>

class QCheckBox;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace tovix::shell {

class ResultListView;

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
    QTreeWidget *tree() const { return m_tree; }
    ResultListView *list() const { return m_list; }
    QLineEdit *fileField() const { return m_file; }
    QCheckBox *sameFolder() const { return m_sameFolder; }
    QLineEdit *valueFilter() const { return m_value; }
    const std::vector<tools::ElementRecord> &records() const { return m_records; }

signals:
    void searchFinished();

private:
    void buildTree();

    ToolWindowServices m_services;
    QLineEdit *m_file, *m_element, *m_value, *m_fileName;
    QCheckBox *m_sameFolder, *m_subfolders, *m_elementOn, *m_valueOn, *m_fileNameOn;
    QTreeWidget *m_tree;
    ResultListView *m_list;
    std::vector<tools::ElementRecord> m_records;
    std::vector<tools::ElementRecord> m_unread; // files not read, with the reason
    std::vector<int> m_listed;
    tools::ToolRun<tools::ElementRecord> m_run;
};

} // namespace tovix::shell
