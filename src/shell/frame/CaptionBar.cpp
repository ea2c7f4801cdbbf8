#include "shell/frame/CaptionBar.h"

#include "core/UiText.h"
#include "shell/frame/IconFactory.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace tovix::shell {

CaptionBar::CaptionBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CaptionBar"));
    setAttribute(Qt::WA_StyledBackground);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 3, 8, 3);
    m_icon = new QLabel(this);
    m_icon->setFixedSize(18, 18);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("CaptionBarText"));
    m_button = new QPushButton(this);
    m_button->setEnabled(false);
    m_button->hide();
    row->addWidget(m_icon);
    row->addWidget(m_text);
    row->addWidget(m_button);
    row->addStretch(1);
    connect(m_button, &QPushButton::clicked, this, &CaptionBar::buttonClicked);
}

const char *CaptionBar::iconForCode(int code)
{
    switch (code) {
    case 0:
    case 6:
        return "ok";
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 10:
    case 11:
        return "warning";
    case 12:
    case 99:
        return "error";
    case 13:
        return "wysiwyg_status";
    case 14:
        return "info";
    default:
        return nullptr;
    }
}

void CaptionBar::showMessage(const QString &text, int code)
{
    m_button->setText({});
    m_button->setEnabled(false);
    m_button->hide();
    m_text->setText(text);
    if (const char *icon = iconForCode(code))
        m_icon->setPixmap(statusIcon(icon).pixmap(16, 16));
    if (code == 5 || code == 99) {
        m_button->setText(core::UiText(u"show_syntaxerrors"));
        m_button->setEnabled(true);
        m_button->show();
    }
}

void CaptionBar::setText(const QString &text)
{
    m_text->setText(text);
}

void CaptionBar::clearMessage()
{
    m_text->clear();
    m_icon->clear();
    m_button->setEnabled(false);
    m_button->hide();
}

QString CaptionBar::text() const
{
    return m_text->text();
}

bool CaptionBar::buttonEnabled() const
{
    return m_button->isEnabled();
}

} // namespace tovix::shell
