// One editor per user and link namespace, whatever display it shows on (as the runtime
// link's block is one per user and namespace).
//
// The first editor to start becomes the primary and listens for hand-overs. A later start
// finds it, hands over its arguments (each one path, as the later start received it: raw
// bytes, quotes and relative names untouched) with its working folder, and ends; the primary
// applies the same rules to them as to its own command line. Without arguments the
// hand-over only asks the primary to come to the front. The primary answers with the
// display it shows on, so that a start from another display can say where the file went.
// An editor that crashed leaves nothing that blocks the next start.
//
// Hand-overs arrive on a thread of the primary's own. Until the primary calls setReady
// (its main window exists) they are kept; setReady delivers the kept ones, in order, and
// every later one as it arrives. The handler runs on the thread that calls setReady (for
// the kept ones) or on the listening thread: a GUI passes them on to its own thread.
//
// On Linux the endpoint is a Unix-domain socket in a folder of the user's (mode 0700, owned
// by the user, not a link) under the runtime folder; its name carries TOVIX_LINK_NAMESPACE,
// and both sides check that the peer runs as the same user. The lock is released when the
// guard is destroyed or the process ends.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tovix::platform {

struct HandOver
{
    std::vector<std::string> paths; // as given on the command line; empty: only to the front
    std::string workingFolder;      // of the start that handed over; relative paths are in it
};

class SingleInstance
{
public:
    enum class Role {
        Primary,       // this process is the editor; hand-overs will come
        HandedOver,    // another editor runs and has taken this start's hand-over: end with 0
        NotHandedOver, // another editor runs but did not take the hand-over in time: end with 0
        Unguarded,     // the endpoint could not be made safely: run without the guard
    };

    virtual ~SingleInstance() = default;

    // Decides the role of this process. For a later start, handOver is sent to the primary
    // and the call returns within one second.
    virtual Role acquire(const HandOver &handOver) = 0;

    // Primary: from now on hand-overs go to handler; the kept ones first.
    virtual void setReady(std::function<void(const HandOver &)> handler) = 0;

    // Where the endpoint lives (for messages and tests).
    virtual std::string endpointPath() const = 0;

    // After HandedOver: the display the primary shows its windows on ("" when it has none).
    virtual std::string primaryDisplay() const = 0;
};

// The guard of this user's editor in the current link namespace.
std::unique_ptr<SingleInstance> createSingleInstance();

// The display this process shows its windows on ("" when none): DISPLAY, else
// WAYLAND_DISPLAY.
std::string currentDisplayName();

// The hand-over of a start with these arguments: the arguments unchanged and this process's
// working folder.
HandOver handOverOf(const std::vector<std::string> &arguments);

} // namespace tovix::platform
