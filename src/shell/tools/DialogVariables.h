// The used variables window: the usages of the active script (upper list), the same
// variables in the folder's other scripts (lower list), every usage of every script, the
// tree of the folder's scripts, CSV export of both lists. Scans run on a worker that reads
// the stop flag before each file and line; "abort" stops it and clears both lists.
#pragma once

#include "shell/base/ResultModel.h"
#include "shell/base/ToolWindow.h"
#include "shell/tools/ToolWindowHelpers.h"
#include "tools/ToolWorker.h"
#include "tools/VariableUsage.h"

#include <vector>

class QLineEdit;
class QProgressBar;
class QTreeWidget;

namespace tovix::shell {

class ResultListView;

// One piece of a scan's work handed to the GUI: upper rows, lower rows, or one file's kept
// usages (the folder scan).
struct VariableScanBatch
{
    enum class Target { Upper, Lower, Kept };
    Target target = Target::Upper;
    tools::ScriptUsages usages;
};

// A row of either list: a usage, a script that could not be read, or a note (no entries).
struct VariableRow
{
    enum class Kind { Usage, Error, Note };
    Kind kind = Kind::Usage;
    tools::VariableUsage usage; // a usage's
    QString text;               // an error's reason, a note's text
    QString fileName;           // an error's script, without folder
};

class DialogVariables : public ToolWindow
{
    Q_OBJECT
public:
    DialogVariables(ShellSettings &settings, ToolWindows &registry, ToolWindowServices services,
                    const QString &scriptPath);
    ~DialogVariables() override;

    void scanActive(bool withFolder); // mode active only / active and folder
    void showSelectedOnly();          // "Show only variables selected in table above"
    void scanAll();                   // "Search all variables of all scripts"
    void abort();
    bool isScanning() const { return m_run.isRunning(); }
    ResultListView *upper() const { return m_upper; }
    ResultListView *lower() const { return m_lower; }
    QString exportCsv(bool upperList, const QString &path);

signals:
    void scanFinished();

private:
    void onBatch(const std::vector<VariableScanBatch> &batches);
    // A script of the folder that could not be read: a row naming it and why.
    void addLowerError(const tools::ScriptUsages &file);
    void fillLower(const std::vector<tools::VariableUsage> &usages);
    // Shows that bar and the file field (nullptr: hides the progress display).
    void showProgress(QProgressBar *bar);

    ToolWindowServices m_services;
    QString m_folder;
    QString m_script;
    RecordModel<VariableRow> *m_upperRows, *m_lowerRows; // owned by the lists
    ResultListView *m_upper, *m_lower;
    QTreeWidget *m_tree;
    QLineEdit *m_pathField, *m_fileField, *m_current;
    // One bar for each folder scan: the matching scan of the upper list's variables and the
    // scan of all variables; only the running scan's bar is shown.
    QProgressBar *m_progress, *m_progressAll;
    std::vector<tools::ScriptUsages> m_kept;
    bool m_matchAfterScan = false;
    tools::ToolRun<VariableScanBatch> m_run;
};

} // namespace tovix::shell
