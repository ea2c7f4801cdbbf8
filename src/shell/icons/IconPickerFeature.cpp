/*
 * Opens the icon picker for the two commands and keeps at most one picker alive through a
 * QPointer, which becomes null by itself once the window is destroyed. insertIcon wires the
 * picker's actions to the document manager and the script insertion; ChooseIcon wires a choice to
 * a message posted to the runtime's window. runModal and post are public hooks that the
 * constructor sets to their defaults, so a caller can replace how the choose-mode window is shown
 * and how the choice is sent.
 */
#include "shell/icons/IconPickerFeature.h"

#include "core/CommandIds.h"
#include "shell/aids/AidContext.h"
#include "shell/aids/ScriptInsertion.h"
#include "shell/base/FeatureContext.h"
#include "shell/base/Prompts.h"
#include "shell/documents/DocumentManager.h"
#include "shell/frame/CommandRegistry.h"

namespace tovix::shell {

// Each QChar code unit fits in 16 bits, so the halves never overlap: first 'A' (0x41) and second
// 'B' (0x42) give 0x00420041.
platform::LParam PackIconChoice(QChar first, QChar second)
{
    return platform::LParam(first.unicode()) | (platform::LParam(second.unicode()) << 16);
}

IconPickerFeature::IconPickerFeature(const FeatureContext &context, const AidContext &aids,
                                     ScriptInsertion &insertion, QObject *parent)
    : QObject(parent), m_context(context), m_aids(aids), m_insertion(insertion)
{
    // Application modality without exec() lets ChooseIcon return at once; the choice arrives later
    // through the chosen action.
    runModal = [](IconPicker &picker) {
        picker.setWindowModality(Qt::ApplicationModal);
        picker.showAndRaise();
    };
    post = [](platform::WindowHandle w, std::uint32_t m, platform::WParam wp, platform::LParam lp) {
        platform::Post(w, m, wp, lp);
    };
    // The handler captures this, so the feature has to outlive the registry's use of the handler.
    context.commands.setHandler(core::cmd::InsertIcon, [this] { insertIcon(); });
}

IconPickerFeature::~IconPickerFeature()
{
    // When the picker is already gone, data() is null and the delete does nothing.
    delete m_picker.data();
}

IconPicker *IconPickerFeature::open(IconPickerMode mode, IconPickerActions actions)
{
    if (m_picker) {
        // A picker still open gives way to the new one: closed (storing its placement) and
        // destroyed now, not on a later turn of the event loop.
        m_picker->close();
        delete m_picker.data();
    }
    // The new picker is deleted only by the next open or by the destructor.
    m_picker = new IconPicker(m_context.settings, m_context.toolWindows, mode, std::move(actions));
    return m_picker;
}

void IconPickerFeature::insertIcon()
{
    // The aid context decides on and reports the refusal itself; here it only stops the command.
    if (m_aids.refusedInWysiwyg(m_context.status))
        return;
    if (!m_context.documents.activeView()) {
        showPrompt({&m_context.window, QStringLiteral("Problem:"),
                    QStringLiteral("Please open a script first!"), PromptIcon::Warning,
                    PromptButtons::Ok});
        return;
    }
    IconPickerActions actions;
    DocumentManager &documents = m_context.documents;
    // The lambdas capture the document manager and the insertion by reference, not this; the
    // active view is asked again at each choice, so it follows whichever view is active then.
    actions.activeView = [&documents] { return documents.activeView(); };
    ScriptInsertion &insertion = m_insertion;
    actions.insertText = [&insertion](const QString &text) {
        insertion.InsertIntoActiveScript(text, false);
    };
    open(IconPickerMode::Insert, std::move(actions))->showAndRaise();
}

void IconPickerFeature::ChooseIcon(platform::WindowHandle receiver)
{
    IconPickerActions actions;
    // This is captured so that post is read when the choice is made, not when the picker opens;
    // receiver is copied.
    actions.chosen = [this, receiver](QChar first, QChar second) {
        post(receiver, platform::kWmCommand, kIconChoiceCommand, PackIconChoice(first, second));
    };
    runModal(*open(IconPickerMode::Choose, std::move(actions)));
}

} // namespace tovix::shell
