// The folder syntax check window: checks every script of a folder (optionally with its
// subfolders) on a worker that uses both cores, lists all errors (line, message, detail,
// script, full path) and ends with the summary; Stop ends it at the next file or line.
#pragma once

#include "shell/base/ResultModel.h"
#include "shell/base/ToolWindow.h"
#include "shell/tools/ToolWindowHelpers.h"
#include "tools/FolderCheck.h"
#include "tools/ToolWorker.h"

#include <memory>
#include <vector>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace tovix::shell {

class FolderRow;
class ResultListView;
class ResultPanel;

class DialogMultiSyntaxcheck : public ToolWindow
{
    Q_OBJECT
public:
    DialogMultiSyntaxcheck(ShellSettings &settings, ToolWindows &registry,
                           ToolWindowServices services);
    ~DialogMultiSyntaxcheck() override;

    void start(); // GO: a check still running is stopped first
    void stop();
    bool isRunning() const { return m_run.isRunning(); }
    QString statusText() const;
    ResultListView *list() const { return m_list; }
    const std::vector<tools::FolderCheckRow> &rows() const { return m_rows->records(); }
    QLineEdit *folder() const;
    QCheckBox *subfolders() const { return m_subfolders; }

signals:
    void checkFinished();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildWidgets();
    void wire();

    ToolWindowServices m_services;
    FolderRow *m_folder = nullptr;
    QCheckBox *m_subfolders = nullptr;
    QPushButton *m_go = nullptr;
    RecordModel<tools::FolderCheckRow> *m_rows = nullptr; // owned by the list
    ResultPanel *m_panel = nullptr;
    ResultListView *m_list = nullptr;
    std::shared_ptr<tools::FolderCheckCounts> m_counts;
    tools::ToolRun<tools::FolderCheckRow> m_run;
};

} // namespace tovix::shell
