// The keys of one editor view. Every key that the window's command table owns is taken out of
// the control's own key map, so that it reaches the same command as the ribbon (Ctrl+V is the
// editor's paste, Ctrl+Z its undo with recolouring, Ctrl+Y its redo). The control's further
// keys for the same commands (Shift+Insert, Alt+Backspace, Ctrl+Shift+Z, ...) run the view's
// commands too, and its line and case commands (duplicate, transpose, cut line, change case)
// are off: this editor does not offer them, and their keys belong to the window.
#pragma once

#include <QHash>
#include <QObject>

namespace tovix::shell {

class EditorView;

class ViewKeys : public QObject
{
    Q_OBJECT
public:
    explicit ViewKeys(EditorView &view);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    EditorView &m_view;
    QHash<int, int> m_rerouted; // key -> QsciCommand::Command run by the view instead
};

} // namespace tovix::shell
