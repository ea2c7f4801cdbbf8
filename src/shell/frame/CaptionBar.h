// The bar under the ribbon that shows the outcome of the last check or activation: an
// icon chosen by status kind, the text, and for some codes a button that opens the list of
// syntax errors.
#pragma once

#include "shell/base/StatusSink.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace tovix::shell {

class CaptionBar : public QWidget
{
    Q_OBJECT
public:
    explicit CaptionBar(QWidget *parent = nullptr);

    // Text and icon by status kind; the two kinds that found errors enable the button.
    void showMessage(const QString &text, StatusKind kind);
    void setText(const QString &text);
    // Removes text and icon.
    void clearMessage();
    QString text() const;
    bool buttonEnabled() const;
    QPushButton *button() const { return m_button; }

    // Icon name of a status kind, or nullptr when the kind keeps the current icon.
    static const char *iconForKind(StatusKind kind);

signals:
    void buttonClicked();

private:
    QLabel *m_icon = nullptr;
    QLabel *m_text = nullptr;
    QPushButton *m_button = nullptr;
};

} // namespace tovix::shell
