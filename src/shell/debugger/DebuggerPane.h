// The debugger window shown in the main window's debugger pane: the step buttons, seven
// watch slots (expression, value, break box, "..."), the runtime's variable list with its
// filter, and two hidden fields (the last stop, the runtime's text in red).
//
// Controls carry a readable object name ("stepIntoButton" ...) and their dialog number as the
// property "controlId" (1169 ...). The window keeps every control at its place and size when
// it is resized; only the variable list (1150) follows the window's height. A watch value that
// changed at its last evaluation is drawn on orange.
//
// The pane drives the debugger model: edits, boxes and buttons call it, and it shows what
// the model holds (ShowWatch). The variable list is filled by the runtime itself through a
// list sink window (variableListWindow).
#pragma once

#include "platform/ListSink.h"

#include <QWidget>

#include <array>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace tovix::hostlink {
class Debugger;
}

namespace tovix::shell {

class DebuggerPane : public QWidget
{
    Q_OBJECT
public:
    static constexpr QRgb kChangedColour = 0xffffa500; // orange: RGB 255, 165, 0

    DebuggerPane(hostlink::Debugger &debugger, QWidget *parent = nullptr);
    ~DebuggerPane() override;

    // The model's watch slot k (0..6) into its controls.
    void ShowWatch(int slot);
    // The window the runtime adds the variable lines to.
    platform::WindowHandle variableListWindow() const { return m_sink ? m_sink->handle() : 0; }
    void BeginVariableRefresh();
    void EndVariableRefresh();
    void ShowStopInfo(const QString &text);    // empty hides 1158
    void ShowRuntimeText(const QString &text); // empty hides 1157

    QListWidget *variableList() const { return m_list; }
    QLineEdit *watchExpression(int slot) const { return m_expressions[std::size_t(slot)]; }
    QLineEdit *watchValue(int slot) const { return m_values[std::size_t(slot)]; }
    QCheckBox *breakBox(int slot) const { return m_breakBoxes[std::size_t(slot)]; }

signals:
    void stepInto();
    void stepOver();
    void continueRun();
    void interrupt();
    void stop();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void build();
    void takeExpressions(); // the edits' texts into the model
    void filterChanged();
    QPushButton *commandButton(int id, const char *name, int image, const char16_t *key, int x);
    static void identify(QWidget *control, int id, const QString &name);

    hostlink::Debugger &m_debugger;
    std::array<QLineEdit *, 7> m_expressions{};
    std::array<QLineEdit *, 7> m_values{};
    std::array<QCheckBox *, 7> m_breakBoxes{};
    QListWidget *m_list = nullptr;
    QCheckBox *m_filterBox = nullptr;
    QLineEdit *m_filter = nullptr;
    QLineEdit *m_stopInfo = nullptr;
    QLineEdit *m_runtimeText = nullptr;
    std::unique_ptr<platform::ListSink> m_sink;
    int m_topIndex = 0;
    bool m_refreshing = false;
};

} // namespace tovix::shell
