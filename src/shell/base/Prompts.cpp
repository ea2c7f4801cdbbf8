/*
 * Shows prompts through one replaceable hook, as message boxes that can carry their own Yes and No
 * texts and a chosen default button. An installed handler receives the full request, custom texts
 * and default included, and nothing is shown. askLossySave fills a text-table entry with its
 * arguments and asks through the same path.
 */
#include "shell/base/Prompts.h"

#include "core/UiText.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

namespace tovix::shell {
namespace {

// Function-local static shared by showPrompt and setPromptHandler; empty until a handler is
// installed.
PromptHandler &handler()
{
    static PromptHandler instance;
    return instance;
}

} // namespace

PromptAnswer showPrompt(const PromptRequest &request)
{
    if (handler())
        return handler()(request);
    QMessageBox box(request.parent);
    box.setWindowTitle(request.title.isEmpty() ? QCoreApplication::applicationName()
                                               : request.title);
    box.setText(request.text);
    switch (request.icon) {
    case PromptIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case PromptIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case PromptIcon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case PromptIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case PromptIcon::None:
        break;
    }
    switch (request.buttons) {
    case PromptButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case PromptButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case PromptButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case PromptButtons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    }
    // Custom texts apply only where the button exists: yesText on an Ok box is ignored.
    if (!request.yesText.isEmpty() && box.button(QMessageBox::Yes))
        box.button(QMessageBox::Yes)->setText(request.yesText);
    if (!request.noText.isEmpty() && box.button(QMessageBox::No))
        box.button(QMessageBox::No)->setText(request.noText);
    // Any answer without its own case maps to Ok. A default whose button isn't on the box, such as
    // Cancel on a YesNo box, is skipped, which leaves the toolkit's own default.
    if (request.defaultAnswer) {
        const QMessageBox::StandardButton button =
            *request.defaultAnswer == PromptAnswer::Yes      ? QMessageBox::Yes
            : *request.defaultAnswer == PromptAnswer::No     ? QMessageBox::No
            : *request.defaultAnswer == PromptAnswer::Cancel ? QMessageBox::Cancel
                                                             : QMessageBox::Ok;
        if (box.button(button))
            box.setDefaultButton(button);
    }
    switch (box.exec()) {
    case QMessageBox::Yes:
        return PromptAnswer::Yes;
    case QMessageBox::No:
        return PromptAnswer::No;
    case QMessageBox::Cancel:
        return PromptAnswer::Cancel;
    // Ok, and any other result of exec, both count as Ok.
    default:
        return PromptAnswer::Ok;
    }
}

PromptAnswer askLossySave(QWidget *parent, const char16_t *textKey, int codePage, std::size_t count,
                          std::u32string_view first, bool ansiIsDefault)
{
    // Each lost code point becomes its own string, so a character outside the basic plane, such as
    // U+1F600, comes out whole as one surrogate pair.
    QStringList shown;
    for (const char32_t c : first)
        shown.append(QString::fromUcs4(&c, 1));
    QString text = core::UiText(textKey);
    // Each argument fills the first "%s" still left, so the three go in order: "%s: %s lost (%s)"
    // with 1252, 2, "é, ß" gives "1252: 2 lost (é, ß)". A missing marker drops its argument.
    for (const QString &argument :
         {QString::number(codePage), QString::number(count), shown.join(QStringLiteral(", "))}) {
        const qsizetype at = text.indexOf(QStringLiteral("%s"));
        if (at >= 0)
            text.replace(at, 2, argument);
    }
    PromptRequest request{parent, {}, text, PromptIcon::Warning, PromptButtons::YesNoCancel};
    request.yesText = core::UiText(u"lossy_save_utf8");
    request.noText = core::UiText(u"lossy_save_ansi");
    // ansiIsDefault makes No (save as ANSI) the Enter button, otherwise Yes (save as UTF-8).
    request.defaultAnswer = ansiIsDefault ? PromptAnswer::No : PromptAnswer::Yes;
    return showPrompt(request);
}

void setPromptHandler(PromptHandler h)
{
    handler() = std::move(h);
}

void PromptMessageSink::showMessage(const QString &text, Icon icon)
{
    // Only Error maps to an icon; every other icon shows none.
    showPrompt({nullptr,
                {},
                text,
                icon == Icon::Error ? PromptIcon::Error : PromptIcon::None,
                PromptButtons::Ok});
}

} // namespace tovix::shell
