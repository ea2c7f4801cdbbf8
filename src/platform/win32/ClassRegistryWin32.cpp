// Class registrations from the registry itself: the "CLSID" keys of the user's and the
// machine's classes in both views (32-bit and 64-bit), each enumerated by index as the system
// orders it.
#include "platform/ClassRegistry.h"

#include "platform/win32/Win32Text.h"

#include <algorithm>
#include <set>
#include <vector>

namespace tovix::platform {
namespace {

std::string defaultValue(HKEY parent, const std::wstring &subkey)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(parent, subkey.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return {};
    wchar_t buffer[1024];
    DWORD size = sizeof buffer - sizeof(wchar_t), type = 0;
    std::string value;
    if (RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE *>(buffer), &size) ==
            ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ)) {
        buffer[size / sizeof(wchar_t)] = L'\0';
        std::wstring text(buffer);
        if (type == REG_EXPAND_SZ) {
            wchar_t expanded[2048];
            const DWORD n = ExpandEnvironmentStringsW(text.c_str(), expanded, 2048);
            if (n > 0 && n <= 2048)
                text = expanded;
        }
        value = win32::narrow(text);
    }
    RegCloseKey(key);
    return value;
}

std::string lowerAscii(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; });
    return text;
}

// One view of the registry (the 32-bit or the 64-bit registrations): the user's "CLSID" key
// and the machine's, the user's first, as the classes root merges them (read from both keys,
// so that it holds where the merge is missing, as under Wine).
struct View
{
    REGSAM access = 0; // KEY_WOW64_32KEY or KEY_WOW64_64KEY
    std::vector<HKEY> roots;
};

// Both views: ActiveX controls for the front end are 32-bit classes, so a class registered in
// both shows its 32-bit registration; a class of one view only is listed from that view.
class Win32ClassRegistry final : public ClassRegistry
{
public:
    std::string source() const override { return "HKEY_CLASSES_ROOT"; }

    ClassList classes() const override
    {
        ClassList list;
        std::vector<View> views;
        for (REGSAM access : {REGSAM(KEY_WOW64_32KEY), REGSAM(KEY_WOW64_64KEY)}) {
            View view{access, {}};
            for (HKEY hive : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
                HKEY key = nullptr;
                if (RegOpenKeyExW(hive, L"Software\\Classes\\CLSID", 0, KEY_READ | access, &key) ==
                    ERROR_SUCCESS)
                    view.roots.push_back(key);
            }
            views.push_back(std::move(view));
        }
        const auto closeAll = [&] {
            for (const View &view : views)
                for (HKEY root : view.roots)
                    RegCloseKey(root);
        };
        if (views[0].roots.empty() && views[1].roots.empty()) {
            list.error = "the key CLSID cannot be opened";
            return list;
        }
        // Class ids in the order the system enumerates them, the 32-bit view's first; each
        // with the view it is read from.
        std::vector<std::pair<std::wstring, const View *>> ids;
        std::set<std::string> seen;
        for (const View &view : views) {
            for (HKEY root : view.roots) {
                wchar_t name[256];
                for (DWORD i = 0;; ++i) {
                    DWORD length = 256;
                    if (RegEnumKeyExW(root, i, name, &length, nullptr, nullptr, nullptr, nullptr) !=
                        ERROR_SUCCESS)
                        break;
                    if (seen.insert(lowerAscii(win32::narrow(std::wstring_view(name, length))))
                            .second)
                        ids.emplace_back(std::wstring(name, length), &view);
                }
            }
        }
        for (const auto &[id, view] : ids) {
            const auto value = [&](const std::wstring &subkey) {
                for (HKEY root : view->roots)
                    if (std::string v = defaultValue(root, subkey); !v.empty())
                        return v;
                return std::string();
            };
            ClassRegistration r;
            r.classId = lowerAscii(win32::narrow(id));
            r.progId = value(id + L"\\ProgID");
            r.versionIndependentProgId = value(id + L"\\VersionIndependentProgID");
            r.serverFile = value(id + L"\\InprocServer32");
            if (r.serverFile.empty())
                r.serverFile = value(id + L"\\InprocServer");
            r.serverPath = r.serverFile;
            for (HKEY root : view->roots) {
                HKEY control = nullptr;
                if (RegOpenKeyExW(root, (id + L"\\Control").c_str(), 0, KEY_QUERY_VALUE,
                                  &control) == ERROR_SUCCESS) {
                    r.control = true;
                    RegCloseKey(control);
                }
            }
            list.classes.push_back(std::move(r));
        }
        closeAll();
        return list;
    }
};

} // namespace

std::unique_ptr<ClassRegistry> openClassRegistry()
{
    return std::make_unique<Win32ClassRegistry>();
}

std::string defaultWinePrefix()
{
    return {}; // no Wine prefix on Windows itself
}

} // namespace tovix::platform
