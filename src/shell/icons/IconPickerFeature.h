// The icon picker's commands: Insert Icon (35405, Ctrl+D) opens the picker in insert mode
// for the active script, and `ChooseIcon` opens it modally for the runtime's WYSIWYG editing,
// which receives the choice as command 2210 posted to its window.
//
// At most one picker exists: either command first destroys a picker that is still open.
// Insert Icon is refused with status 13 while the WYSIWYG edit mode is on, and asks for an
// open script when there is none.
#pragma once

#include "platform/WindowMessaging.h"
#include "shell/base/IconChooser.h"
#include "shell/icons/IconPicker.h"

#include <QObject>
#include <QPointer>

namespace tovix::shell {

struct AidContext;
struct FeatureContext;
class ScriptInsertion;

inline constexpr int kIconChoiceCommand = 2210;

// The choice as command 2210's second parameter: the first character in the low 16 bits, the
// second in the high 16 bits.
platform::LParam PackIconChoice(QChar first, QChar second);

class IconPickerFeature : public QObject, public IconChooser
{
    Q_OBJECT
public:
    IconPickerFeature(const FeatureContext &context, const AidContext &aids,
                      ScriptInsertion &insertion, QObject *parent = nullptr);
    // A picker still open goes with the window that opened it.
    ~IconPickerFeature() override;

    // The insert command (35405).
    void insertIcon();
    // Opens the picker in choose mode, modal to the whole application, and returns at once
    // (the runtime's request is answered before the user chooses); a choice is posted to
    // receiver later as command 2210.
    void ChooseIcon(platform::WindowHandle receiver) override;

    IconPicker *picker() const { return m_picker; }

    // How the choose-mode window is shown (default: application-modal, without a nested loop).
    std::function<void(IconPicker &)> runModal;
    // How the choice is posted (default: platform::Post).
    std::function<void(platform::WindowHandle, std::uint32_t, platform::WParam, platform::LParam)>
        post;

private:
    IconPicker *open(IconPickerMode mode, IconPickerActions actions);

    const FeatureContext &m_context;
    const AidContext &m_aids;
    ScriptInsertion &m_insertion;
    QPointer<IconPicker> m_picker;
};

} // namespace tovix::shell
