// The included scripts window: the tree of every file the active script refers to (with
// check boxes), whether each exists and its encoding, opening an entry, copying the files
// into a folder and merging them into one text file. The scan runs on a worker (a chain of
// addresses may take a while) and ends with the window.
#pragma once

#include "shell/base/ToolWindow.h"
#include "shell/tools/ToolWindowHelpers.h"
#include "tools/IncludeScanner.h"
#include "tools/ToolWorker.h"

class QCheckBox;
class QLineEdit;
class QStandardItem;
class QStandardItemModel;
class QTreeView;

namespace tovix::shell {

class DialogVarIncludes : public ToolWindow
{
    Q_OBJECT
public:
    DialogVarIncludes(ShellSettings &settings, ToolWindows &registry, ToolWindowServices services,
                      QString scriptPath, QStringList editorLines);
    ~DialogVarIncludes() override;

    void scan(); // "Scan again for included scripts"
    const tools::IncludeTree &tree() const { return m_tree; }
    QTreeView *view() const { return m_view; }
    QLineEdit *depthField() const { return m_depth; }
    QLineEdit *existsField() const { return m_exists; }
    QLineEdit *encodingField() const { return m_encoding; }
    // The copy and merge commands; they return the message they show.
    QString copyFiles(const QString &target, bool onlyChecked);
    QString mergeFiles(const QString &target, bool onlyChecked);
    void selectEntry(int index);

signals:
    void scanFinished();

private:
    void fill();
    void onItemChanged(QStandardItem *item);

    ToolWindowServices m_services;
    QString m_scriptPath;
    QStringList m_lines;
    QLineEdit *m_depth, *m_exists, *m_encoding, *m_copyTarget, *m_mergeTarget;
    QCheckBox *m_copyChecked, *m_mergeChecked;
    QTreeView *m_view;
    QStandardItemModel *m_model;
    tools::IncludeTree m_tree;
    bool m_filling = false;
    tools::ToolRun<tools::IncludeTree> m_run;
};

} // namespace tovix::shell
