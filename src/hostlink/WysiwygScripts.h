// What the WYSIWYG mode needs from the rest of the editor, seen from the runtime link.
//
// The runtime's WYSIWYG requests arrive on the WYSIWYG message thread (WysiwygWindow.h);
// the edits they ask for, the caption-bar texts, the diagnostic log, the icon picker and
// the drag feedback all belong to the GUI thread. WysiwygScripts is that GUI side as an
// interface: the shell implements it with the open editor views, tests with a fake. The
// message thread never calls an implementation directly: WysiwygWindow forwards each call
// to its link window on the thread that created it (see there).
//
// Scripts are named by ScriptRef, a value the implementation hands out from FindOpenScript
// and understands until the script is closed (0 is never a script). Line numbers count
// from 1; lines are given and taken without their line break.
#pragma once

#include "platform/WindowMessaging.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tovix::hostlink {

using ScriptRef = std::uint64_t; // 0: no script

// A point or rectangle in client pixels of the runtime's SAP window.
struct WysiwygPoint
{
    int x = 0, y = 0;
    bool operator==(const WysiwygPoint &) const = default;
};

struct WysiwygRect
{
    int left = 0, top = 0, right = 0, bottom = 0; // right and bottom exclusive
    bool Empty() const { return right <= left || bottom <= top; }
    bool Contains(WysiwygPoint p) const
    {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    bool operator==(const WysiwygRect &) const = default;
};

// What an outline shows; each kind has its colour and pen (WysiwygOutlineStyle).
enum class OutlineKind {
    Element,          // an element under the gesture: solid, RGB (150, 150, 150)
    SelectionRect,    // the rectangle being dragged open: dotted, RGB (255, 0, 0)
    SelectedElements, // the outline of the selected elements: dotted, RGB (255, 0, 0)
    MovingOuter,      // an element being moved or resized: solid, RGB (147, 178, 208)
    MovingInner,      // the same one pixel inside: solid, RGB (210, 229, 242)
};

struct OutlineStyle
{
    std::uint8_t red = 0, green = 0, blue = 0;
    bool dotted = false;
};
constexpr OutlineStyle WysiwygOutlineStyle(OutlineKind kind)
{
    switch (kind) {
    case OutlineKind::Element:
        return {150, 150, 150, false};
    case OutlineKind::SelectionRect:
    case OutlineKind::SelectedElements:
        return {255, 0, 0, true};
    case OutlineKind::MovingOuter:
        return {147, 178, 208, false};
    case OutlineKind::MovingInner:
        return {210, 229, 242, false};
    }
    return {};
}

// One closed polygon (the last point joins the first), one-pixel line.
struct Outline
{
    OutlineKind kind = OutlineKind::Element;
    std::vector<WysiwygPoint> points;
    bool operator==(const Outline &) const = default;
};

// Everything the overlay shows after one mouse message; it replaces what was shown before.
struct WysiwygFeedback
{
    std::vector<Outline> outlines;
    bool buttonDown = false; // a gesture starts: the overlay comes to the front
};

class WysiwygScripts
{
public:
    virtual ~WysiwygScripts() = default;

    // The open script whose path names the same file as path (ignoring letter case, as the
    // runtime writes paths). The path arrives normalised and without surrounding quotes.
    virtual ScriptRef FindOpenScript(std::u16string_view path) = 0;
    virtual int LineCount(ScriptRef script) = 0;
    // Line n (1 .. LineCount) without its line break, at most maxUnits code units.
    virtual std::u16string ReadLine(ScriptRef script, int line, std::size_t maxUnits) = 0;

    // The edits: each one undoable replacement in the script's view, which is read-only
    // (grey) in this mode; the selection is kept and the edited line brought into view.
    // The caller has checked line against 1 .. LineCount.
    virtual bool ReplaceLine(ScriptRef script, int line, std::u16string_view text) = 0;
    // For line 1 the text and a line break go before the first line; otherwise a line
    // break and the text go after line - 1.
    virtual bool InsertLine(ScriptRef script, int line, std::u16string_view text) = 0;
    // Adds text at the end, after a line break unless the script is empty.
    virtual bool AppendText(ScriptRef script, std::u16string_view text) = 0;
    // Removes line n with its line break; the last line goes with the break before it.
    virtual bool RemoveLine(ScriptRef script, int line) = 0;
    // One undo / redo step in the script's view (its read-only state lifted meanwhile).
    virtual void Undo(ScriptRef script) = 0;
    virtual void Redo(ScriptRef script) = 0;

    // The caption bar's status line (ReportSyntaxStatus): kinds 31 to 34 with a number.
    virtual void ReportStatus(int kind, int number) = 0;
    // The diagnostic window: whether it is open, and a line for its log (the window adds
    // the time). Log is only called while DiagnosticOpen() said true.
    virtual bool DiagnosticOpen() = 0;
    virtual void Log(std::u16string_view line) = 0;
    // The diagnostic window's "Scrollbar position" and "# of selected elements".
    virtual void ShowDragInfo(int scrollX, int scrollY, int selectedCount) = 0;

    // Request 9: open (or create) the script the runtime names (OpenScriptFromRuntime).
    virtual bool OpenScriptFromRuntime(std::u16string_view path) = 0;
    // Request 11: opens the icon picker in its choose mode and returns at once; the chosen
    // icon is later posted to target as command 2210.
    virtual void ChooseIcon(platform::WindowHandle target) = 0;
    // Request 8: the runtime ended the mode (it has already been told "off"): clear the
    // application's flag, show the caption-bar text, make the views writable.
    virtual void RuntimeEndedMode() = 0;
    // Request 10: a gesture begins; the overlay forgets what it showed.
    virtual void GestureBegins() = 0;
    // The drag feedback computed for one mouse message.
    virtual void ShowFeedback(const WysiwygFeedback &feedback) = 0;
};

// The runtime's side as the WYSIWYG code talks to it: "MsgGuideWysiwygRequest" with a
// command code (lParam 1 to 11 of the runtime) and its argument. The result is the
// runtime's answer, 0 when it did not answer.
class WysiwygRuntime
{
public:
    virtual ~WysiwygRuntime() = default;
    virtual platform::LResult SendCommand(platform::WParam argument, platform::LParam code) = 0;
};

// A client point packed as the runtime reads it: x in the low 16 bits, y in the high 16.
inline platform::WParam PackPoint(int x, int y)
{
    return platform::WParam(std::uint16_t(x)) | platform::WParam(std::uint16_t(y)) << 16;
}
inline WysiwygPoint UnpackPoint(std::uint64_t packed)
{
    return {std::int16_t(packed & 0xFFFF), std::int16_t((packed >> 16) & 0xFFFF)};
}

} // namespace tovix::hostlink
