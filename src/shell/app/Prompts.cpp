/*
 * Every prompt goes through showPrompt: an installed handler answers it without any window,
 * otherwise a modal QMessageBox is built from the request, run, and its pressed button mapped back
 * to a PromptAnswer. The handler is a function-local static, so setPromptHandler changes the
 * answer path for every later prompt. PromptMessageSink sends the text table's load messages down
 * the same path.
 */
#include "shell/app/Prompts.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace tovix::shell {
namespace {

// Created on first call and shared by showPrompt and setPromptHandler; it stays empty until a
// handler is installed.
PromptHandler &handler()
{
    static PromptHandler instance;
    return instance;
}

} // namespace

PromptAnswer showPrompt(const PromptRequest &request)
{
    // A non-empty handler gets the request whole and no box is built.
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
    // defaultNo is ignored where the box has no No button (Ok and OkCancel), so the default and
    // escape buttons are only set to No where No exists.
    if (request.defaultNo && request.buttons != PromptButtons::Ok &&
        request.buttons != PromptButtons::OkCancel) {
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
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

void setPromptHandler(PromptHandler h)
{
    handler() = std::move(h);
}

void PromptMessageSink::showMessage(const QString &text, Icon icon)
{
    // No parent and an empty title, so the application name becomes the title; only Error maps to
    // an icon, every other icon shows none.
    showPrompt({nullptr,
                {},
                text,
                icon == Icon::Error ? PromptIcon::Error : PromptIcon::None,
                PromptButtons::Ok});
}

} // namespace tovix::shell
