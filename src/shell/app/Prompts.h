// The message boxes and questions the windows show, behind one replaceable hook so that
// tests drive the windows without a modal box waiting for a click.
#pragma once

#include "core/LocalizationManager.h"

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
    bool defaultNo = false; // Yes/No questions: No is the default button (and Escape)
};

using PromptHandler = std::function<PromptAnswer(const PromptRequest &)>;

// Shows the request (a QMessageBox unless a handler is installed) and returns the answer.
PromptAnswer showPrompt(const PromptRequest &request);

// Installs a handler (tests); an empty function restores the message boxes.
void setPromptHandler(PromptHandler handler);

// Shows the messages of loading the text table as message boxes with an OK button.
class PromptMessageSink : public core::LocalizationMessageSink
{
public:
    void showMessage(const QString &text, Icon icon) override;
};

} // namespace tovix::shell
