// Where this program keeps its per-user files, and the link namespace.
//
// Plain C++ so that the runtime link and the simulator can use it on every platform.
// Folders follow the XDG base directories on Linux; a Windows backend answers with the
// known folders there. None of the functions creates anything.
#pragma once

#include <string>
#include <vector>

namespace tovix::platform {

// Value of TOVIX_LINK_NAMESPACE, or empty. It prefixes the names of the shared block, the
// socket folder and the window registry, so that test runs side by side never meet.
std::string linkNamespace();

// XDG_CONFIG_HOME/tovix-editor (default ~/.config/tovix-editor): settings and profile.
std::string userConfigDir();

// XDG_DATA_HOME/tovix-editor (default ~/.local/share/tovix-editor): the user's templates.
std::string userDataDir();

// Base folder for per-user runtime endpoints: XDG_RUNTIME_DIR when set, else /tmp. Callers
// append a folder of their own and check that it is owned by the user and mode 0700.
std::string userRuntimeBaseDir();

// Numeric id of the user running this process (0 where the platform has none).
unsigned long currentUserId();

// The arguments after the program's name, for a program without a QCoreApplication. On
// Windows they are read from the wide command line (argv holds them in the 8-bit code page,
// where a name outside it has lost its characters) and given in UTF-8; elsewhere they are
// argv's bytes as they are.
std::vector<std::string> programArguments(int argc, char **argv);

} // namespace tovix::platform
