// The editor's own side-by-side compare window: two read-only views of two texts (files or
// texts held in memory), coloured as scripts, the changed lines marked (removed lines on the
// left, added lines on the right), and buttons that move both views to the next or the
// previous change. The line difference comes from LineDiff (the dtl library).
//
// It is used when no compare program is configured or it cannot be started, and by any
// feature that wants to show two versions of a script (for example a recovered one).
#pragma once

#include "tools/LineDiff.h"

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class QsciScintilla;

namespace tovix::shell {

class ShellSettings;
class ToolWindows;

// One side: a file (read as the tools read scripts) or a text.
struct CompareSource
{
    QString path;     // a file to read; empty when text is given
    QString text;     // used when path is empty (LF, CR LF or CR line ends)
    QString title;    // shown above the view; the path when empty
    int codePage = 0; // of a file without a signature (the ANSI code page in use)

    static CompareSource file(const QString &path, int codePage, const QString &title = {})
    {
        return {path, {}, title, codePage};
    }
    static CompareSource fromText(const QString &text, const QString &title)
    {
        return {{}, text, title, 0};
    }
};

class CompareWindow : public QWidget
{
    Q_OBJECT
public:
    CompareWindow(const CompareSource &left, const CompareSource &right, QWidget *parent = nullptr);

    const tools::LineDiff &diff() const { return m_diff; }
    // The change shown now (index into diff().changes), -1 before the first.
    int currentChange() const { return m_current; }
    QsciScintilla *leftView() const { return m_left; }
    QsciScintilla *rightView() const { return m_right; }
    // False when a file could not be read (its view shows why).
    bool loaded() const { return m_loaded; }

public slots:
    void nextChange();
    void previousChange();

private:
    void showChange(int index);
    void updateButtons();

    QsciScintilla *m_left = nullptr;
    QsciScintilla *m_right = nullptr;
    QPushButton *m_next = nullptr;
    QPushButton *m_previous = nullptr;
    QLabel *m_summary = nullptr;
    tools::LineDiff m_diff;
    int m_current = -1;
    bool m_loaded = true;
};

// Opens a compare window of the two sides (a top-level window that deletes itself when
// closed) and shows it.
CompareWindow *ShowCompareWindow(const CompareSource &left, const CompareSource &right,
                                 QWidget *parent = nullptr);

// The same inside a tool window of the editor: it keeps its placement as
// "WindowState.CompareView" (1150 x 950 pixels by default), follows the always-on-top state
// and closes with the application.
CompareWindow *ShowCompareToolWindow(ShellSettings &settings, ToolWindows &registry,
                                     const CompareSource &left, const CompareSource &right);

} // namespace tovix::shell
