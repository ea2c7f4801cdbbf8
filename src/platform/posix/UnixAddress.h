// The address of a local (AF_UNIX) socket by its path, shared by the runtime link and the
// single-instance guard.
#pragma once

#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>

namespace tovix::platform::posix {

// False when the path does not fit the address (it is never cut).
inline bool FillUnixAddress(const std::string &path, sockaddr_un &address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

} // namespace tovix::platform::posix
