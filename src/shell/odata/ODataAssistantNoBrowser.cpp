// The OData command of a build without the embedded browser: it says that the assistant's
// window is not part of this build and that tovix-odata fetches and generates on the command
// line.
#include "shell/odata/ODataAssistant.h"

#include "core/CommandIds.h"
#include "core/UiText.h"
#include "shell/base/FeatureContext.h"
#include "shell/base/Prompts.h"
#include "shell/frame/CommandRegistry.h"
#include "shell/frame/CommandTable.h"

namespace tovix::shell {

ODataAssistant::ODataAssistant(const FeatureContext &context, ScriptInsertion &, QObject *parent)
    : QObject(parent)
{
    QWidget *window = &context.window;
    context.commands.setHandler(cmd::OData, [window] {
        showPrompt({window, QStringLiteral("OData Tool for Script Editor Pro"),
                    core::UiText(u"odata_no_browser"), PromptIcon::Information});
    });
}

} // namespace tovix::shell
