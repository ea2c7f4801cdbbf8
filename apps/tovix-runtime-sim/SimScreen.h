// The windowed mode of the simulator: the scenario's screen elements drawn as a fake SAP
// screen (one cell per screen row and column), with a line telling what the editor asked
// last. In the WYSIWYG mode its mouse messages go to the editor (RuntimeSide::onMouse) and
// its client rectangle in screen pixels is kept at block offset 23684.
#pragma once

#include <QWidget>

namespace tovix::runtimesim {

class RuntimeSide;

class SimScreen : public QWidget
{
public:
    explicit SimScreen(RuntimeSide &runtime, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void PublishClientRect();
    void Forward(std::uint32_t message, QMouseEvent *event);

    RuntimeSide &m_runtime;
    QString m_lastEvent;
};

} // namespace tovix::runtimesim
