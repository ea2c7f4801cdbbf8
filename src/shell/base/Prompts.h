// The message boxes and questions the windows show, behind one replaceable hook so that
// tests drive the windows without a modal box waiting for a click.
#pragma once

#include "core/LocalizationManager.h"

#include <QString>

#include <functional>
#include <optional>
#include <string_view>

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
    // Texts of the Yes and No buttons in place of the standard ones (empty: standard).
    QString yesText;
    QString noText;
    // The button that Enter presses; nullopt: the toolkit's choice.
    std::optional<PromptAnswer> defaultAnswer;
};

using PromptHandler = std::function<PromptAnswer(const PromptRequest &)>;

// Shows the request (a QMessageBox unless a handler is installed) and returns the answer.
PromptAnswer showPrompt(const PromptRequest &request);

// The question before a save in a code page that cannot hold every character: Yes is
// "Save as UTF-8", No "Save as ANSI anyway", Cancel writes nothing. The text of textKey
// takes the code page, the count and the first characters lost for its three "%s".
PromptAnswer askLossySave(QWidget *parent, const char16_t *textKey, int codePage, std::size_t count,
                          std::u32string_view first, bool ansiIsDefault);

// Installs a handler (tests); an empty function restores the message boxes.
void setPromptHandler(PromptHandler handler);

// Shows the messages of loading the text table as message boxes with an OK button.
class PromptMessageSink : public core::LocalizationMessageSink
{
public:
    void showMessage(const QString &text, Icon icon) override;
};

} // namespace tovix::shell
