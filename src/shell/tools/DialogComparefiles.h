// The file compare window: the backups of the active script (size, time, name), a base and
// a revised file, and Compare Files, which starts the configured compare program with both
// paths (never through a shell) or, when none is configured or it cannot be started, opens
// the editor's own side-by-side compare window.
#pragma once

#include "shell/base/ResultModel.h"
#include "shell/base/ToolWindow.h"
#include "shell/tools/ToolWindowHelpers.h"
#include "tools/BackupList.h"

#include <QPointer>

#include <functional>
#include <vector>

class QLineEdit;
class QPushButton;

namespace tovix::shell {

class CompareWindow;
class ResultListView;

class DialogComparefiles : public ToolWindow
{
    Q_OBJECT
public:
    DialogComparefiles(ShellSettings &settings, ToolWindows &registry, ToolWindowServices services);

    // "current script": the revised file and the backup list.
    void useActiveScript();
    // Puts the backup of a list row into the base field.
    void chooseBackup(int row);
    // Compare Files. Returns what happened.
    enum class CompareResult { NotFound, ProgramStarted, OwnWindow };
    CompareResult compare();

    QLineEdit *baseEdit() const { return m_base; }
    QLineEdit *revisedEdit() const { return m_revised; }
    ResultListView *list() const { return m_list; }
    const std::vector<tools::BackupRow> &backups() const { return m_backups->records(); }
    CompareWindow *lastCompareWindow() const; // null once that window was closed

    // How a program is started (tests replace it); true when it started.
    std::function<bool(const QString &program, const QStringList &arguments)> startProgram;
    // Shows a message box (tests replace it).
    std::function<void(const QString &text, const QString &title)> showMessage;

private:
    void buildWidgets();
    void wire();

    ToolWindows &m_registry;
    ToolWindowServices m_services;
    QLineEdit *m_base = nullptr, *m_revised = nullptr;
    QPushButton *m_chooseBase = nullptr, *m_chooseRevised = nullptr, *m_current = nullptr,
                *m_compare = nullptr;
    RecordModel<tools::BackupRow> *m_backups = nullptr; // owned by the list
    ResultListView *m_list = nullptr;
    QPointer<CompareWindow> m_lastWindow; // gone when its window was closed
};

} // namespace tovix::shell
