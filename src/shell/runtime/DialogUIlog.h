// The report of a UI-log merge: one row per file and what was done to it, a progress bar
// while the merge runs, OK to close. A double click opens the row's file. Not a remembered
// tool window: each merge with work replaces the previous report.
#pragma once

#include <QDialog>

class QProgressBar;

namespace tovix::shell {

class ResultListView;

class DialogUIlog : public QDialog
{
    Q_OBJECT
public:
    explicit DialogUIlog(QWidget *parent = nullptr);

    // Appends a row and scrolls it into view.
    void AddUiLogRow(const QString &path, const QString &message);
    ResultListView *list() const { return m_list; }
    QProgressBar *progress() const { return m_progress; }

signals:
    void openRequested(const QString &path);

private:
    ResultListView *m_list = nullptr;
    QProgressBar *m_progress = nullptr;
};

} // namespace tovix::shell
