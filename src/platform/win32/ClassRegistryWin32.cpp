// Class registrations from the registry itself: the "CLSID" keys of the user's and the
// machine's classes, each enumerated by index as the system orders it.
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

// The user's classes over the machine's, as the classes root merges them (read from both
// keys, so that it holds where the merge is missing, as under Wine).
class Win32ClassRegistry final : public ClassRegistry
{
public:
    std::string source() const override { return "HKEY_CLASSES_ROOT"; }

    ClassList classes() const override
    {
        ClassList list;
        std::vector<HKEY> roots;
        for (HKEY hive : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
            HKEY key = nullptr;
            if (RegOpenKeyExW(hive, L"Software\\Classes\\CLSID", 0, KEY_READ, &key) ==
                ERROR_SUCCESS)
                roots.push_back(key);
        }
        if (roots.empty()) {
            list.error = "the key CLSID cannot be opened";
            return list;
        }
        std::vector<std::wstring> ids;
        std::set<std::string> seen;
        for (HKEY root : roots) {
            wchar_t name[256];
            for (DWORD i = 0;; ++i) {
                DWORD length = 256;
                if (RegEnumKeyExW(root, i, name, &length, nullptr, nullptr, nullptr, nullptr) !=
                    ERROR_SUCCESS)
                    break;
                std::string lower = win32::narrow(std::wstring_view(name, length));
                std::transform(lower.begin(), lower.end(), lower.begin(),
                               [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; });
                if (seen.insert(lower).second)
                    ids.emplace_back(name, length);
            }
        }
        const auto value = [&](const std::wstring &subkey) {
            for (HKEY root : roots)
                if (std::string v = defaultValue(root, subkey); !v.empty())
                    return v;
            return std::string();
        };
        for (const std::wstring &id : ids) {
            ClassRegistration r;
            r.classId = win32::narrow(id);
            std::transform(r.classId.begin(), r.classId.end(), r.classId.begin(),
                           [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; });
            r.progId = value(id + L"\\ProgID");
            r.versionIndependentProgId = value(id + L"\\VersionIndependentProgID");
            r.serverFile = value(id + L"\\InprocServer32");
            if (r.serverFile.empty())
                r.serverFile = value(id + L"\\InprocServer");
            r.serverPath = r.serverFile;
            for (HKEY root : roots) {
                HKEY control = nullptr;
                if (RegOpenKeyExW(root, (id + L"\\Control").c_str(), 0, KEY_QUERY_VALUE,
                                  &control) == ERROR_SUCCESS) {
                    r.control = true;
                    RegCloseKey(control);
                }
            }
            list.classes.push_back(std::move(r));
        }
        for (HKEY root : roots)
            RegCloseKey(root);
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
