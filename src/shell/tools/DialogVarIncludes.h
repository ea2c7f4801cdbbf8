// The included scripts window: the tree of every file the active script refers to (with
// check boxes), whether each exists and its encoding, opening an entry, copying the files
// into a folder and merging them into one text file. The scan runs on a worker (a chain of
// addresses may take a while) and ends with the window; Copy and Merge wait for it (their
// buttons are off and the window shows the busy cursor while it runs).
//
// Opening an entry opens a file in the editor; an entry that is an address (http, https,
// ftp) is fetched on a worker and shown read from there in a new untitled tab, or a message
// says why it could not be.
#pragma once

#include "shell/base/ToolWindow.h"
#include "shell/tools/ToolWindowHelpers.h"
#include "tools/IncludeScanner.h"
#include "tools/ToolWorker.h"

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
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
    bool isScanning() const { return m_scanning; }
    const tools::IncludeTree &tree() const { return m_tree; }
    QTreeView *view() const { return m_view; }
    QLineEdit *depthField() const { return m_depth; }
    QLineEdit *existsField() const { return m_exists; }
    QLineEdit *encodingField() const { return m_encoding; }
    // The copy and merge commands; they return the message they show, empty while a scan
    // runs or before there is a tree (nothing is done then).
    QString copyFiles(const QString &target, bool onlyChecked);
    QString mergeFiles(const QString &target, bool onlyChecked);
    void selectEntry(int index);
    // Opens an entry (a file in the editor; an address fetched into an untitled tab).
    void openEntry(int index);

    // An address read for opening.
    struct Fetched
    {
        QString url;
        QString text;
        QString error; // empty when fetched
    };

    // Shows a warning (tests replace it).
    std::function<void(const QString &text)> showWarning;

signals:
    void scanFinished();
    // An entry was opened, or its address could not be fetched (the warning was shown).
    void entryOpened();

private:
    void buildWidgets();
    void wire();
    void fill();
    void setScanning(bool on);
    void onItemChanged(QStandardItem *item);
    void onFetched(const Fetched &fetched);
    int currentEntry() const;

    ToolWindowServices m_services;
    QString m_scriptPath;
    QStringList m_lines;
    QLineEdit *m_depth = nullptr, *m_exists = nullptr, *m_encoding = nullptr;
    QLineEdit *m_copyTarget = nullptr, *m_mergeTarget = nullptr;
    QCheckBox *m_copyChecked = nullptr, *m_mergeChecked = nullptr;
    QPushButton *m_open = nullptr, *m_again = nullptr, *m_chooseCopy = nullptr,
                *m_chooseMerge = nullptr, *m_copy = nullptr, *m_merge = nullptr;
    QTreeView *m_view = nullptr;
    QStandardItemModel *m_model = nullptr;
    tools::IncludeTree m_tree;
    bool m_filling = false;
    bool m_scanning = false;
    tools::ToolRun<tools::IncludeTree> m_run;
    tools::ToolRun<Fetched> m_fetch;
};

} // namespace tovix::shell
