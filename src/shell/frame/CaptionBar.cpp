/*
 * Builds a single row of icon, text and a button. The button starts hidden and disabled, and its
 * clicks are forwarded as buttonClicked. showMessage resets the button on every call and shows it
 * again only for ActivatedWithErrors and ErrorsFound. setText changes the text alone, and
 * clearMessage empties the icon and text and hides the button.
 */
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
    // Without this attribute a plain QWidget subclass would not paint the #CaptionBar background
    // rule from the application style sheet.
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
    // The trailing stretch keeps the icon, text and button packed to the left.
    row->addStretch(1);
    connect(m_button, &QPushButton::clicked, this, &CaptionBar::buttonClicked);
}

const char *CaptionBar::iconForKind(StatusKind kind)
{
    using K = StatusKind;
    switch (kind) {
    case K::SyntaxCorrect:
    case K::ActivatedCorrect:
        return "ok";
    case K::KeywordNotFound:
    case K::OptionNotFound:
    case K::QuoteOrBracketMissing:
    case K::EndifWithoutIf:
    case K::ActivatedWithErrors:
    case K::NoScriptOpen:
    case K::FileCreated:
        return "warning";
    case K::WysiwygMode:
    case K::ErrorsFound:
        return "error";
    case K::RefusedInWysiwyg:
        return "wysiwyg_status";
    case K::Cancelled:
        return "info";
    // Unlisted kinds return null, and showMessage then leaves whatever pixmap the last message
    // set.
    default:
        return nullptr;
    }
}

void CaptionBar::showMessage(const QString &text, StatusKind kind)
{
    // The button is reset first so that it does not stay visible after an earlier error message.
    m_button->setText({});
    m_button->setEnabled(false);
    m_button->hide();
    m_text->setText(text);
    if (const char *icon = iconForKind(kind))
        m_icon->setPixmap(statusIcon(icon).pixmap(16, 16));
    if (kind == StatusKind::ActivatedWithErrors || kind == StatusKind::ErrorsFound) {
        m_button->setText(core::UiText(u"show_syntaxerrors"));
        m_button->setEnabled(true);
        m_button->show();
    }
}

// Only the text changes here; the icon and the button keep their current state.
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
