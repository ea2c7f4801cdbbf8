// The windowed mode of the simulator: the scenario's screen elements drawn as a fake SAP
// screen (one cell per screen row and column), with a line telling what the editor asked
// last.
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

private:
    RuntimeSide &m_runtime;
    QString m_lastEvent;
};

} // namespace tovix::runtimesim
