// Lock files that tell a running program instance from one that has ended.
//
// An instance holds its lock file for as long as it runs; the system lets go of it when the
// process ends in any way (a crash and a kill included), so another process can ask whether
// the instance that named itself in some file is still alive. Paths are UTF-8. POSIX: an
// exclusive flock on a 0600 file of the user's, opened without following links. Windows: a
// byte-range lock on the file, opened without following reparse points and without letting
// others delete it.
#pragma once

#include <memory>
#include <string>

namespace tovix::platform {

class InstanceLock
{
public:
    virtual ~InstanceLock() = default; // lets go of the lock (the file stays)
};

// Creates (or opens) the lock file at path and holds it; nullptr when that is not possible
// (a link or something other than a regular file of the user's by that name, another holder,
// no permission).
std::unique_ptr<InstanceLock> HoldInstanceLock(const std::string &path);

enum class InstanceLockState {
    Missing, // no lock file by that name
    Free,    // a lock file that no running instance holds (or a link, which is none)
    Held,    // held by a running instance, this process included; also when it cannot be told
};

InstanceLockState ProbeInstanceLock(const std::string &path);

// Removes the lock file when nobody holds it; true when it is gone.
bool RemoveStaleInstanceLock(const std::string &path);

} // namespace tovix::platform
