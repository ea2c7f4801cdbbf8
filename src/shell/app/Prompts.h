// The message boxes and questions the windows show, behind one replaceable hook so that
// tests drive the windows without a modal box waiting for a click.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace tovix::shell {

enum class PromptIcon { None, Information, Warning, Error, Question };
enum class PromptAnswer { Ok, Yes, No, Cancel };
enum class PromptButtons { Ok, YesNo, YesNoCancel, OkCancel };

struct PromptRequest
{
    QWidget *parent = nullptr;
    QString title;
    QString text;
    PromptIcon icon = PromptIcon::None;
    PromptButtons buttons = PromptButtons::Ok;
};

using PromptHandler = std::function<PromptAnswer(const PromptRequest &)>;

// Shows the request (a QMessageBox unless a handler is installed) and returns the answer.
PromptAnswer showPrompt(const PromptRequest &request);

// Installs a handler (tests); an empty function restores the message boxes.
void setPromptHandler(PromptHandler handler);

} // namespace tovix::shell
