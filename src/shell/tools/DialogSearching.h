// The search window: finds a plain text in the script files below a folder and lists every
// occurrence (line, script, text, position, full path, last change). The search runs on a
// worker (ScriptSearch) that hands rows over in batches and can be stopped; a double click
// opens the script with the occurrence selected.
#pragma once

#include "shell/base/ResultModel.h"
#include "shell/base/ToolWindow.h"
#include "shell/tools/ToolWindowHelpers.h"
#include "tools/ScriptSearch.h"
#include "tools/ToolWorker.h"

#include <array>
#include <memory>
#include <vector>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace tovix::shell {

class FolderRow;
class ResultListView;
class ResultPanel;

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
    const std::vector<tools::SearchRow> &rows() const { return m_results->records(); }

    QLineEdit *findWhat() const { return m_text; }
    QLineEdit *folder() const;
    QCheckBox *subfolders() const { return m_subfolders; }
    QLineEdit *namePattern() const { return m_pattern; }

signals:
    void searchFinished();

private:
    void buildWidgets();
    void wire();
    void onFinished(tools::RunOutcome outcome);

    ToolWindowServices m_services;
    QLineEdit *m_text = nullptr, *m_pattern = nullptr;
    FolderRow *m_folder = nullptr;
    QCheckBox *m_subfolders = nullptr, *m_case = nullptr, *m_word = nullptr, *m_comments = nullptr,
              *m_dates = nullptr;
    // One box per known file type, in the order of core::setting_default::kSearchFileTypes.
    std::array<QCheckBox *, std::size(core::setting_default::kSearchFileTypes)> m_types{};
    QCheckBox *m_all = nullptr;
    QDateEdit *m_from = nullptr, *m_until = nullptr;
    QPushButton *m_search = nullptr;
    RecordModel<tools::SearchRow> *m_results = nullptr; // owned by the list
    ResultPanel *m_panel = nullptr;
    ResultListView *m_list = nullptr;
    std::shared_ptr<tools::SearchCounts> m_counts;
    tools::ToolRun<tools::SearchRow> m_run;
};

} // namespace tovix::shell
