/*
 * Puts UTF-8 text on the system clipboard, with one implementation chosen per build. Every build
 * first checks that the text converts to UTF-16 and answers BadText if it does not. On Windows the
 * text is copied into global memory and handed over as CF_UNICODETEXT through a hidden
 * message-only window. On X11 each call discards the previous Owner, opens its own display
 * connection, takes CLIPBOARD at a real server time, and starts a thread that answers selection
 * requests until it is stopped. Builds with neither report NoDisplay for valid text.
 */
#include "SimClipboard.h"

#include "hostlink/ListRecords.h"

#if defined(_WIN32)
#include <windows.h>

#include <cstring>
#elif defined(TOVIX_SIM_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <thread>
#include <unistd.h>
#endif

namespace tovix::runtimesim {

#if defined(_WIN32)

struct SimClipboard::Owner
{
};

ClipboardResult SimClipboard::SetText(const std::string &utf8)
{
    std::u16string text;
    if (!hostlink::Utf8ToUtf16(utf8, text))
        return ClipboardResult::BadText;
    // EmptyClipboard needs a window to own the clipboard; the data stays once it is gone.
    HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    bool opened = false;
    // Up to 20 attempts 50 ms apart, so about a second of waiting for another holder to let go.
    for (int attempt = 0; attempt < 20 && !opened; ++attempt) {
        opened = OpenClipboard(window) != 0; // another program may hold it for a moment
        if (!opened)
            Sleep(50);
    }
    ClipboardResult result = ClipboardResult::Refused;
    if (opened) {
        // Counts the terminating zero: "ab" needs 3 × 2 = 6 bytes.
        const SIZE_T bytes = (text.size() + 1) * sizeof(char16_t);
        if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
            if (void *p = GlobalLock(memory)) {
                std::memcpy(p, text.c_str(), bytes);
                GlobalUnlock(memory);
                // Once SetClipboardData succeeds, the clipboard owns the memory; on any failure it
                // is freed just below.
                if (EmptyClipboard() && SetClipboardData(CF_UNICODETEXT, memory))
                    result = ClipboardResult::Ok;
            }
            if (result != ClipboardResult::Ok)
                GlobalFree(memory);
        }
        CloseClipboard();
    }
    if (window)
        DestroyWindow(window);
    return result;
}

#elif defined(TOVIX_SIM_X11)

namespace {

// A requestor that went away between its request and our answer must not end the
// simulator (Xlib's default handlers exit), nor must an X server that ends.
int ignoreError(Display *, XErrorEvent *)
{
    return 0;
}
int quietIoError(Display *)
{
    return 0;
}
void keepRunning(Display *, void *) {}

} // namespace

struct SimClipboard::Owner
{
    Display *display = nullptr;
    Window window = 0;
    Atom clipboard = None, targets = None, timestamp = None, utf8 = None, text = None, plain = None;
    Time since = CurrentTime;
    std::string data;
    int wake[2] = {-1, -1};
    std::thread thread;

    // Writing one byte to the wake pipe makes the serving thread's poll return, and the thread is
    // joined before the display is closed, because the thread uses that connection. When SetText
    // returned early, no thread was started and nothing is written.
    ~Owner()
    {
        if (thread.joinable()) {
            const char c = 0;
            [[maybe_unused]] const auto written = ::write(wake[1], &c, 1);
            thread.join();
        }
        if (display)
            XCloseDisplay(display); // the window goes with the connection, the selection too
        for (int fd : wake)
            if (fd >= 0)
                ::close(fd);
    }

    // Runs on the serving thread, which alone uses the connection from its start on.
    void serve()
    {
        const int xfd = ConnectionNumber(display);
        for (;;) {
            // Xlib may already have read events into its queue, which poll on the socket would not
            // report, so the queue is drained before each wait.
            while (XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type == SelectionRequest)
                    answer(event.xselectionrequest);
                else if (event.type == SelectionClear &&
                         event.xselectionclear.selection == clipboard)
                    return; // another client owns the clipboard now
            }
            pollfd fds[2] = {{xfd, POLLIN, 0}, {wake[0], POLLIN, 0}};
            // An interrupted poll is simply retried; any other poll failure ends serving.
            if (::poll(fds, 2, -1) < 0 && errno != EINTR)
                return;
            // A byte on the wake pipe, or an error or hang-up on the X connection, ends serving.
            if (fds[1].revents != 0 || (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0)
                return;
        }
    }

    void answer(const XSelectionRequestEvent &request)
    {
        XSelectionEvent notify{};
        notify.type = SelectionNotify;
        notify.display = request.display;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        notify.time = request.time;
        notify.property = None; // refused unless set below
        // Requestors of the oldest kind name no property: the target's name serves.
        const Atom property = request.property != None ? request.property : request.target;
        // A request is answered only for our window's CLIPBOARD and only if its time is no earlier
        // than the moment of taking ownership, so requests timed before that are refused.
        const bool ours = request.selection == clipboard && request.owner == window &&
                          (request.time == CurrentTime || request.time >= since);
        if (ours && request.target == targets) {
            const Atom offered[] = {targets, timestamp, utf8, text, plain};
            XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char *>(offered), 5);
            notify.property = property;
        } else if (ours && request.target == timestamp) {
            const long stamp = long(since);
            XChangeProperty(display, request.requestor, property, XA_INTEGER, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char *>(&stamp), 1);
            notify.property = property;
        } else if (ours &&
                   (request.target == utf8 || request.target == text || request.target == plain)) {
            // The text/plain target is answered with its own type; UTF8_STRING and TEXT are both
            // answered as UTF8_STRING.
            XChangeProperty(display, request.requestor, property,
                            request.target == plain ? plain : utf8, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char *>(data.data()), int(data.size()));
            notify.property = property;
        }
        // A notification is always sent, so a requestor is never left waiting; property None tells
        // it that the request was refused.
        XSendEvent(display, request.requestor, False, NoEventMask,
                   reinterpret_cast<XEvent *>(&notify));
        XFlush(display);
    }
};

ClipboardResult SimClipboard::SetText(const std::string &utf8)
{
    std::u16string check;
    if (!hostlink::Utf8ToUtf16(utf8, check))
        return ClipboardResult::BadText;
    // Resetting first stops the old thread and closes its connection, so after any later failure
    // nothing is offered.
    m_owner.reset(); // the earlier text is no longer offered

    // The error handlers are process-wide, so they are installed once for all owners.
    static std::once_flag handlers;
    std::call_once(handlers, [] {
        XSetErrorHandler(ignoreError);
        XSetIOErrorHandler(quietIoError);
    });
    auto owner = std::make_unique<Owner>();
    owner->display = XOpenDisplay(nullptr);
    Display *d = owner->display;
    if (!d)
        return ClipboardResult::NoDisplay;
    // Keeps Xlib from ending the process when this connection fails.
    XSetIOErrorExitHandler(d, keepRunning, nullptr);
    // The text goes in one property: no larger than one request may be.
    long units = XExtendedMaxRequestSize(d);
    if (units == 0)
        units = XMaxRequestSize(d);
    // The limit is in 4-byte units, with 64 bytes left for the request's own header: with 65535
    // units, at most 262140 − 64 = 262076 bytes of text are accepted.
    if (utf8.size() + 64 > std::size_t(units) * 4)
        return ClipboardResult::TooLarge;

    owner->window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    owner->clipboard = XInternAtom(d, "CLIPBOARD", False);
    owner->targets = XInternAtom(d, "TARGETS", False);
    owner->timestamp = XInternAtom(d, "TIMESTAMP", False);
    owner->utf8 = XInternAtom(d, "UTF8_STRING", False);
    owner->text = XInternAtom(d, "TEXT", False);
    owner->plain = XInternAtom(d, "text/plain;charset=utf-8", False);
    // Ownership is taken at a real server time (the time of a property change on our
    // window), so that requests of an earlier owner's time are told apart.
    XSelectInput(d, owner->window, PropertyChangeMask);
    const Atom stampProperty = XInternAtom(d, "TOVIX_SIM_CLIPBOARD_TIME", False);
    // A zero-length append changes nothing but still produces a PropertyNotify; XWindowEvent waits
    // for it and so obtains a server time.
    XChangeProperty(d, owner->window, stampProperty, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent event;
    XWindowEvent(d, owner->window, PropertyChangeMask, &event);
    owner->since = event.xproperty.time;
    XSetSelectionOwner(d, owner->clipboard, owner->window, owner->since);
    // XSetSelectionOwner reports no failure itself, so ownership is checked by asking the server.
    if (XGetSelectionOwner(d, owner->clipboard) != owner->window)
        return ClipboardResult::Refused;
    // Returning here destroys the owner, which closes the connection and with it gives up the
    // selection just taken.
    if (::pipe2(owner->wake, O_CLOEXEC) != 0)
        return ClipboardResult::Refused;
    owner->data = utf8;
    // The thread keeps a raw pointer; the Owner outlives it because its destructor joins the
    // thread. From here on only the thread uses the display.
    owner->thread = std::thread([o = owner.get()] { o->serve(); });
    m_owner = std::move(owner);
    return ClipboardResult::Ok;
}

#else

struct SimClipboard::Owner
{
};

// Without a platform clipboard, valid text is answered with NoDisplay.
ClipboardResult SimClipboard::SetText(const std::string &utf8)
{
    std::u16string check;
    return hostlink::Utf8ToUtf16(utf8, check) ? ClipboardResult::NoDisplay
                                              : ClipboardResult::BadText;
}

#endif

// Defined here, where Owner is a complete type, so that the unique_ptr can destroy it.
SimClipboard::SimClipboard() = default;
SimClipboard::~SimClipboard() = default;

} // namespace tovix::runtimesim
