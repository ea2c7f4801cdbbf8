/*
 * Builds the panel as a vertical layout: a top line holding the owner's controls, the Stop button,
 * the summary field and the autofit button, above a ResultListView over the given model. Stop and
 * summary start hidden, and setRunning and setSummary reveal them. The Stop click is forwarded as
 * stopClicked, and the autofit click goes straight to the list's autofitColumns.
 */
#include "shell/base/ResultPanel.h"

#include "shell/base/ResultListView.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tovix::shell {

ResultPanel::ResultPanel(ResultModel *model, const QString &stopText, const QString &autofitText,
                         QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_line = new QHBoxLayout;
    m_stop = new QPushButton(stopText, this);
    m_stop->setObjectName(QStringLiteral("stop"));
    m_stop->hide();
    m_summary = new QLineEdit(this);
    m_summary->setObjectName(QStringLiteral("summary"));
    m_summary->setReadOnly(true);
    m_summary->hide();
    auto *autofit = new QPushButton(autofitText, this);
    autofit->setObjectName(QStringLiteral("autofitColumns"));
    m_line->addWidget(m_stop);
    // Stretch 1 gives the summary field the line's spare width.
    m_line->addWidget(m_summary, 1);
    m_line->addWidget(autofit);
    layout->addLayout(m_line);
    m_list = new ResultListView(model, this);
    m_list->setObjectName(QStringLiteral("results"));
    layout->addWidget(m_list, 1);

    connect(m_stop, &QPushButton::clicked, this, &ResultPanel::stopClicked);
    connect(autofit, &QPushButton::clicked, m_list, &ResultListView::autofitColumns);
}

void ResultPanel::addLeading(QWidget *widget)
{
    // m_leading counts inserted controls, so the third call inserts at index 2: after the first
    // two, before the Stop button.
    m_line->insertWidget(m_leading++, widget);
}

void ResultPanel::setRunning(bool running)
{
    m_stop->setVisible(running);
}

void ResultPanel::setSummary(const QString &text)
{
    m_summary->setText(text);
    m_summary->show();
}

QString ResultPanel::summary() const
{
    return m_summary->text();
}

} // namespace tovix::shell
