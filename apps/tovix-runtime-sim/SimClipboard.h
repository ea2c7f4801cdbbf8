// The clipboard the simulator fills with a UI log before it asks the editor to merge it,
// as the runtime does.
//
// X11: the simulator owns the CLIPBOARD selection through a connection of its own and a
// thread that answers the requests for the text (TARGETS, TIMESTAMP, UTF8_STRING, TEXT and
// text/plain;charset=utf-8), so the clipboard keeps answering while the simulator's main
// thread waits for the editor or reads its next command. It serves until another client
// takes the selection, new text is set, or the simulator ends. Windows: the system
// clipboard as Unicode text. Without an X display (or X11 support in the build) setting
// fails with NoDisplay.
#pragma once

#include <memory>
#include <string>

namespace tovix::runtimesim {

enum class ClipboardResult {
    Ok,
    NoDisplay, // no X display to reach
    BadText,   // the text is not valid UTF-8
    TooLarge,  // more than the X server takes in one property
    Refused,   // the selection or clipboard could not be taken
};

class SimClipboard
{
public:
    SimClipboard();
    ~SimClipboard(); // stops serving (X11)
    SimClipboard(const SimClipboard &) = delete;
    SimClipboard &operator=(const SimClipboard &) = delete;

    // Replaces the clipboard's contents with the UTF-8 text.
    ClipboardResult SetText(const std::string &utf8);

private:
    struct Owner;
    std::unique_ptr<Owner> m_owner;
};

} // namespace tovix::runtimesim
