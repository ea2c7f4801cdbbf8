// The WYSIWYG message window: class "TovixWysiwyg", title "TovixWysiwyg Message Window",
// on a thread of its own that runs the platform's message loop until the process ends (or
// the object goes). Its handle is published at block offset 23680; the runtime sends its
// requests ("MsgGuideWysiwygRequest", WysiwygRequests) and forwards its SAP window's mouse
// messages (WysiwygDrag) there.
//
// Threads: the object is created on the GUI thread, which must handle link messages (a Qt
// event loop with a QtMessagePump, or the platform's loop). It creates a link window owned
// by that thread; every call the message thread makes into WysiwygScripts is a platform
// Send to that window, so the GUI thread carries it out even while it waits in a Send of
// its own (a thread waiting in Send still handles what is sent to its windows). Nothing
// crosses the threads any other way. The drag state and the undo groups belong to the
// message thread; Reset is handed to it the same way.
#pragma once

#include "hostlink/WysiwygScripts.h"
#include "platform/WindowMessaging.h"

#include <memory>

namespace tovix::hostlink {

constexpr const char *kWysiwygWindowClass = "TovixWysiwyg";
constexpr const char *kWysiwygWindowTitle = "TovixWysiwyg Message Window";

class WysiwygWindow
{
public:
    // scripts is used on the creating (GUI) thread only and must outlive this object.
    explicit WysiwygWindow(WysiwygScripts &scripts);
    ~WysiwygWindow(); // ends the thread; the published handle goes with it

    // Starts the thread unless it runs, and waits (1 ms steps, at most timeoutMs) until the
    // handle at offset 23680 names the live window. False when the block or the window
    // cannot be had.
    bool EnsureRunning(int timeoutMs = 5000);
    platform::WindowHandle Handle() const;

    // A new mode starts: the undo groups and the drag state start afresh (done on the
    // message thread before this returns).
    void Reset();

    // Sends from the message thread to the runtime wait at most this long (the runtime is
    // usually waiting in a send of its own and answers at once).
    void SetRuntimeTimeout(int ms);

    struct State; // shared with the message thread (WysiwygWindow.cpp)

private:
    std::shared_ptr<State> m_state;
};

} // namespace tovix::hostlink
