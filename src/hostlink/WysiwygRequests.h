// The runtime's WYSIWYG requests (wParam 1 to 13 of "MsgGuideWysiwygRequest" sent to the
// WYSIWYG message window) and the undo groups that tie the edits of one gesture together.
//
// Each request first normalises the script path in the block (offset 23784, at most 256
// code units): every U+00A5 becomes a backslash, then doubled backslashes are folded until
// none is left, and the result is written back. The script is then the open one whose path
// matches, ignoring letter case; a path holding a double quote loses its first and last
// character before the match. Texts come from and go to the block's data area (offset
// 4160, at most 8,000 code units; a text that fills the area without a terminator is taken
// up to its end).
//
// Undo groups: one list of script paths per gesture, oldest first; the counter says how
// many of them are applied (0 before the first edit and after everything was undone) and
// the pending flag says that the last applied group is still open for edits. Request 10 (a
// gesture begins) closes it. Request 6 takes back the last applied group (undo) or applies
// the next undone one again (redo); with nothing left to step it answers 0 and changes
// nothing, so an undo never reaches past the first gesture of the mode. A new edit drops
// the undone groups. A request that fails changes neither the script nor the groups.
//
// Runs on the WYSIWYG message thread only; scripts and runtime are called from there.
#pragma once

#include "hostlink/LinkBlock.h"
#include "hostlink/WysiwygScripts.h"

#include <string>
#include <vector>

namespace tovix::hostlink {

// Request numbers (wParam of the runtime's requests).
enum WysiwygRequest : int {
    kRequestIsOpen = 1,
    kRequestReadLine = 2,
    kRequestReplaceLine = 3,
    kRequestAppend = 4,
    kRequestInsertLine = 5,
    kRequestUndoRedo = 6,
    kRequestRemoveLine = 7,
    kRequestModeEnded = 8,
    kRequestOpenScript = 9,
    kRequestGestureBegins = 10,
    kRequestChooseIcon = 11,
};
constexpr platform::LResult kRequestNotHandled = 2;

// Longest line read for request 2, and what of it fits the data area.
constexpr std::size_t kReadLineUnits = 15998;
constexpr std::size_t kLineAnswerUnits = 7999;

// The path normalisation described above, on a path as read from the block.
std::u16string NormaliseWysiwygPath(std::u16string path);
// The path used to find the script: a path holding a double quote loses its first and
// last character.
std::u16string UnquoteWysiwygPath(const std::u16string &path);

class WysiwygRequests
{
public:
    WysiwygRequests(LinkBlock &block, WysiwygScripts &scripts, WysiwygRuntime &runtime);

    // Handles one request and returns the message's result.
    platform::LResult Handle(platform::WParam request, platform::LParam argument);

    // A new mode starts: no groups, counter 0, nothing pending.
    void Reset();

    int GroupCounter() const { return m_counter; }
    bool Pending() const { return m_pending; }
    const std::vector<std::vector<std::u16string>> &Groups() const { return m_groups; }

private:
    platform::LResult Edit(int request, platform::LParam argument, const std::u16string &path);
    platform::LResult ReadLine(platform::LParam argument, const std::u16string &path);
    // Whether a group was there to step.
    bool UndoRedo(bool redo);
    void Record(const std::u16string &path);
    void Log(const std::u16string &line);

    LinkBlock &m_block;
    WysiwygScripts &m_scripts;
    WysiwygRuntime &m_runtime;
    std::vector<std::vector<std::u16string>> m_groups;
    int m_counter = 0;
    bool m_pending = false;
};

} // namespace tovix::hostlink
