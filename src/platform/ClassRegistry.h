// The COM class registrations of the machine, for the list of installed ActiveX controls.
//
// One entry per class id under the classes root's "CLSID" key, in enumeration order: its
// "ProgID" and "VersionIndependentProgID" default values, its server file ("InprocServer32",
// else "InprocServer", with environment references expanded) and whether it has a
// "Control" subkey. Texts are UTF-8. On Windows the registry itself; elsewhere the registry
// files of a Wine prefix (WINEPREFIX, else ~/.wine): system.reg and user.reg are parsed (never
// imported), the user's classes over the machine's, 32-bit registrations (Wow6432Node)
// included (a class registered in both views shows its 32-bit registration, on Windows too),
// expandable strings expanded from the prefix's own environment values, and the server file's drive
// letter resolved through the prefix's dosdevices folder.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovix::platform {

struct ClassRegistration
{
    std::string classId; // "{...}", in lower case
    std::string progId;
    std::string versionIndependentProgId;
    std::string serverFile; // as registered, expanded; empty for out-of-process servers
    std::string serverPath; // where the server file is on this machine (may be empty)
    bool control = false;   // a "Control" subkey exists
};

struct ClassList
{
    std::vector<ClassRegistration> classes;
    std::string error; // why the list is empty or incomplete; empty when all went well
};

class ClassRegistry
{
public:
    virtual ~ClassRegistry() = default;
    // The registrations; error set (and the list empty) when the "CLSID" key is not there.
    virtual ClassList classes() const = 0;
    // Where the registrations come from, for the window's title and messages.
    virtual std::string source() const = 0;
};

// The machine's registry on Windows; elsewhere the Wine prefix's files.
std::unique_ptr<ClassRegistry> openClassRegistry();

// The registry files of the Wine prefix in folder prefix (any platform).
std::unique_ptr<ClassRegistry> openWinePrefixRegistry(const std::string &prefix);

// The prefix used on Linux: WINEPREFIX when set, else ~/.wine.
std::string defaultWinePrefix();

} // namespace tovix::platform
