/*
 * Builds the modal Go to Line window and strips mnemonic marks from captions for its title. The
 * static ask() creates the dialog on the stack, runs it, and reads the spin box only when it was
 * accepted.
 */
#include "shell/editor/DialogGotoLine.h"

#include "core/UiText.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QRegularExpression>
#include <QSpinBox>

namespace tovix::shell {

QString WithoutMnemonics(const QString &caption)
{
    // East Asian captions carry the mnemonic in parentheses after the text: "(&G)".
    static const QRegularExpression trailing(QStringLiteral("\\(&[^&]\\)"));
    // The parenthesised East Asian mnemonic goes first, so its "&" never reaches the loop below.
    QString text = caption;
    text.remove(trailing);
    QString out;
    out.reserve(text.size());
    // A lone "&" is dropped and "&&" yields one "&" with the second skipped, so "Save && &Quit"
    // gives "Save & Quit"; a trailing lone "&" is dropped.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'&')
            out += text[i];
        else if (i + 1 < text.size() && text[i + 1] == u'&')
            out += text[++i];
    }
    return out;
}

DialogGotoLine::DialogGotoLine(int lineCount, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(WithoutMnemonics(core::UiText(u"menu_id_32804")));
    auto *form = new QFormLayout(this);
    m_line = new QSpinBox(this);
    // With a line count of 0 the range is still 1 to 1, so the field always holds a valid line.
    m_line->setRange(1, std::max(1, lineCount));
    m_line->setValue(1);
    form->addRow(core::UiText(u"static_goto_line"), m_line);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int DialogGotoLine::line() const
{
    return m_line->value();
}

void DialogGotoLine::setLine(int line1)
{
    m_line->setValue(line1);
}

std::optional<int> DialogGotoLine::ask(int lineCount, QWidget *parent)
{
    DialogGotoLine dialog(lineCount, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.line();
}

} // namespace tovix::shell
