// The WYSIWYG mode's diagnostic window (command 35667): a property grid "WYSIWYG
// Debuginfo" with the runtime window's scroll position and the number of selected elements,
// and a log of the runtime's requests, each line prefixed with the time ("%H:%M") and two
// blanks. A top-level window of its own, placed at the top-right corner of the work area.
//
// The request handling runs on the WYSIWYG message thread; it reaches this window through
// WysiwygLog, which hands each line to the GUI thread without waiting.
#pragma once

#include <QPointer>
#include <QWidget>

#include <atomic>
#include <functional>

class QPlainTextEdit;
class QTreeWidget;
class QTime;
class QTreeWidgetItem;

namespace tovix::shell {

class WysiwygDiagnostics : public QWidget
{
    Q_OBJECT
public:
    explicit WysiwygDiagnostics(QWidget *parent = nullptr);

    void log(const QString &line);
    void setScrollPosition(int horizontal, int vertical);
    void setSelectedCount(int count);

    QString logText() const;
    QString property(const QString &name) const;

    // The line as logged, with its time prefix.
    static QString stamped(const QString &line, const QTime &time);

private:
    QTreeWidget *m_grid = nullptr;
    QTreeWidgetItem *m_scroll = nullptr;
    QTreeWidgetItem *m_selected = nullptr;
    QPlainTextEdit *m_log = nullptr;
};

// Opens and closes the window, and forwards the request handling's lines to it from any
// thread while it is open (dropped while it is closed).
class WysiwygLog : public QObject
{
    Q_OBJECT
public:
    explicit WysiwygLog(QObject *parent = nullptr) : QObject(parent) {}
    ~WysiwygLog() override;

    bool isOpen() const { return m_open.load(); }
    // Opens the window when it is closed, closes it when it is open; returns the new state.
    bool toggle();
    void close();
    WysiwygDiagnostics *window() const { return m_window; }

    // From any thread.
    void log(const QString &line);
    void setScrollPosition(int horizontal, int vertical);
    void setSelectedCount(int count);

private:
    void onGui(std::function<void(WysiwygDiagnostics &)> f);

    QPointer<WysiwygDiagnostics> m_window;
    std::atomic<bool> m_open{false};
};

} // namespace tovix::shell
