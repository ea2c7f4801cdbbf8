// The search window: finds a plain text in the script files below a folder and lists every
// occurrence (line, script, text, position, full path, last change). The search runs on a
// worker (ScriptSearch) that hands rows over in batches and can be stopped; a double click
// opens the script with the occurrence selected.
#pragma once

#include "shell/base/ToolWindow.h"
#include "shell/tools/ToolWindowHelpers.h"
#include "tools/ScriptSearch.h"
#include "tools/ToolWorker.h"

#include <memory>
#include <vector>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace tovix::shell {

class ResultListView;

class DialogSearching : public ToolWindow
{
    Q_OBJECT
public:
    DialogSearching(ShellSettings &settings, ToolWindows &registry, ToolWindowServices services);

    // The options as the controls hold them.
    tools::SearchOptions options();
    // Starts a search (the SEARCH button).
    void startSearch();
    void stopSearch();
    bool isSearching() const { return m_run.isRunning(); }
    QString statusText() const;
    ResultListView *list() const { return m_list; }
    const std::vector<tools::SearchRow> &rows() const { return m_rows; }

    QLineEdit *findWhat() const { return m_text; }
    QLineEdit *folder() const { return m_folder; }
    QCheckBox *subfolders() const { return m_subfolders; }
    QLineEdit *namePattern() const { return m_pattern; }

signals:
    void searchFinished();

private:
    void onFinished(tools::RunOutcome outcome);

    ToolWindowServices m_services;
    QLineEdit *m_text, *m_folder, *m_pattern, *m_status;
    QCheckBox *m_subfolders, *m_case, *m_word, *m_comments, *m_dates;
    QCheckBox *m_txt, *m_vbs, *m_bak, *m_js, *m_vb, *m_all;
    QDateEdit *m_from, *m_until;
    QPushButton *m_search, *m_stop;
    ResultListView *m_list;
    std::vector<tools::SearchRow> m_rows;
    std::shared_ptr<tools::SearchCounts> m_counts;
    tools::ToolRun<tools::SearchRow> m_run;
};

} // namespace tovix::shell
