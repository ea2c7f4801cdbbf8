// A result list with its summary line, as the folder tools show them: a row of the owner's
// controls (its start button, options), a Stop button shown while a run goes, a read-only
// summary field (hidden until there is something to say) and "autofit columns"; below it
// the list (ResultListView) over the owner's records.
#pragma once

#include <QString>
#include <QWidget>

class QHBoxLayout;
class QLineEdit;
class QPushButton;

namespace tovix::shell {

class ResultListView;
class ResultModel;

class ResultPanel : public QWidget
{
    Q_OBJECT
public:
    // The panel's list takes the model as a child.
    ResultPanel(ResultModel *model, const QString &stopText, const QString &autofitText,
                QWidget *parent = nullptr);

    ResultListView *list() const { return m_list; }
    // Adds a control at the left end of the summary line, after those added before.
    void addLeading(QWidget *widget);
    // Shows the Stop button while running.
    void setRunning(bool running);
    // Shows the summary field with the text.
    void setSummary(const QString &text);
    QString summary() const;
    QPushButton *stopButton() const { return m_stop; }

signals:
    void stopClicked();

private:
    QHBoxLayout *m_line = nullptr;
    int m_leading = 0;
    QPushButton *m_stop = nullptr;
    QLineEdit *m_summary = nullptr;
    ResultListView *m_list = nullptr;
};

} // namespace tovix::shell
