// The Windows backend's services on real Win32 calls: settings in the registry, the named
// mutex with the hand-over, and sealing with the data protection API.
#include <windows.h>
#undef FindWindow

#include "platform/ClassRegistry.h"
#include "platform/DataProtection.h"
#include "platform/SettingsStore.h"
#include "platform/SingleInstance.h"
#include "support/SimProcess.h"

#include <gtest/gtest.h>

using namespace tovix::platform;

// Writes a number, a text and binary bytes, then reads them back through a second store, with
// names in another case.
TEST(WinSettings, TypedValuesInTheRegistryWithNamesWithoutCase)
{
    tovix::testing::ProcessNamespace(); // a key of the test's own
    auto store = openSettingsStore();
    ASSERT_TRUE(store->writeNumber(kSettingsSection, "Tovix Editor.Backupfiles", 3));
    ASSERT_TRUE(
        store->writeText(kSettingsSection, "Tovix Editor.TemplateDirectory", "C:\\T\xc3\xa4st\\"));
    ASSERT_TRUE(store->writeBinary("Tovix Editor", "WindowState.Help", {1, 0, 255}));
    // The reads go through a second store, so the values must have reached the place where another
    // store finds them.
    auto again = openSettingsStore();
    // The name in capitals finds the value that was written in mixed case.
    EXPECT_EQ(again->readNumber(kSettingsSection, "TOVIX EDITOR.BACKUPFILES"), 3u);
    EXPECT_EQ(again->readText(kSettingsSection, "Tovix Editor.TemplateDirectory"),
              "C:\\T\xc3\xa4st\\");
    // The binary value comes back whole, including its zero byte.
    EXPECT_EQ(again->readBinary("Tovix Editor", "windowstate.help"),
              (std::vector<std::uint8_t>{1, 0, 255}));
    // A value of another type reads as missing.
    EXPECT_FALSE(again->readText(kSettingsSection, "Tovix Editor.Backupfiles"));
    // A value that was never written reads as an empty optional.
    EXPECT_FALSE(again->readNumber(kSettingsSection, "Tovix Editor.Missing"));
    // Only the value written to the "Tovix Editor" section is listed, not the ones in
    // kSettingsSection whose names begin with "Tovix Editor.".
    EXPECT_EQ(again->valueNames("Tovix Editor"), std::vector<std::string>{"WindowState.Help"});
    EXPECT_TRUE(again->removeValue(kSettingsSection, "Tovix Editor.Backupfiles"));
    // The removal through the second store is seen by the first.
    EXPECT_FALSE(store->readNumber(kSettingsSection, "Tovix Editor.Backupfiles"));
}

TEST(WinSingleInstance, LaterStartHandsOverItsPathsByTheDropRecord)
{
    tovix::testing::ProcessNamespace(); // a mutex of the test's own
    auto primary = createSingleInstance();
    // The first acquire in the namespace becomes the primary one; it passes a hand-over built from
    // no paths.
    ASSERT_EQ(primary->acquire(handOverOf({})), SingleInstance::Role::Primary);

    auto later = createSingleInstance();
    HandOver sent{{"C:\\scripts\\a b.txt", "\"quoted\" \xe6\x97\xa5.txt"}, "C:\\work"};
    // A later start gets HandedOver, and its paths include spaces, quotes and non-ASCII bytes that
    // must arrive unchanged.
    EXPECT_EQ(later->acquire(sent), SingleInstance::Role::HandedOver);
    auto empty = createSingleInstance();
    // A hand-over with no paths is passed on too, with only its working folder.
    EXPECT_EQ(empty->acquire(HandOver{{}, "C:\\"}), SingleInstance::Role::HandedOver);

    std::vector<HandOver> got;
    primary->setReady([&](const HandOver &h) { got.push_back(h); }); // the kept ones, in order
    // The callback has already run twice by the time setReady returns, so the hand-overs that
    // arrived before it are delivered during the call itself.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].paths, sent.paths);
    EXPECT_EQ(got[0].workingFolder, "C:\\work");
    EXPECT_TRUE(got[1].paths.empty());
}

TEST(WinDataProtection, SealedForTheUserAndRefusedWhenChanged)
{
    ASSERT_TRUE(dataProtectionAvailable());
    const std::vector<std::uint8_t> plain = {'{', '"', 'u', '"', ':', '1', '}'};
    // The second argument is only a description string stored with the sealed bytes.
    auto sealed = protectForUser(plain, u"PelorinexODataAuth");
    ASSERT_TRUE(sealed);
    EXPECT_NE(*sealed, plain);
    // Unsealing gives back the plain bytes exactly.
    EXPECT_EQ(unprotectForUser(*sealed), plain);
    (*sealed)[sealed->size() / 2] ^= 0x40;
    // Flipping one bit of the middle byte must make unsealing fail.
    EXPECT_FALSE(unprotectForUser(*sealed));
    // Three bytes that were never sealed are refused as well.
    EXPECT_FALSE(unprotectForUser({1, 2, 3}));
}

TEST(WinClassRegistry, AClassOfTheUserIsListedFromTheClassesRoot)
{
    // The class is registered under the user's Software\Classes, which the system merges with the
    // machine's into the classes root.
    const wchar_t *key = L"Software\\Classes\\CLSID\\{5A5A0002-0000-4000-8000-00000000FACE}";
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (std::wstring(key) + L"\\ProgID").c_str(), 0,
                              nullptr, 0, KEY_SET_VALUE, nullptr, &k, nullptr),
              ERROR_SUCCESS);
    // The byte count 24 is the 11 characters of "Tovix.Win.1" plus the terminator, 12 wide
    // characters of 2 bytes each.
    RegSetValueExW(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE *>(L"Tovix.Win.1"), 24);
    RegCloseKey(k);
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (std::wstring(key) + L"\\InprocServer32").c_str(),
                              0, nullptr, 0, KEY_SET_VALUE, nullptr, &k, nullptr),
              ERROR_SUCCESS);
    const wchar_t server[] = L"%SystemRoot%\\system32\\ole32.dll";
    // An expandable string, with sizeof counting the terminator, so that the listing has to expand
    // %SystemRoot%.
    RegSetValueExW(k, nullptr, 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE *>(server),
                   sizeof server);
    RegCloseKey(k);

    const ClassList list = openClassRegistry()->classes();
    // The key is deleted right after the listing and before any assertion, so a failed check still
    // leaves no key behind.
    RegDeleteTreeW(HKEY_CURRENT_USER, key);
    const ClassRegistration *found = nullptr;
    // The id is registered in upper case but looked up in lower case, the form the listing gives.
    for (const auto &c : list.classes)
        if (c.classId == "{5a5a0002-0000-4000-8000-00000000face}")
            found = &c;
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->progId, "Tovix.Win.1");
    EXPECT_FALSE(found->control);
    EXPECT_NE(found->serverFile.find("\\system32\\ole32.dll"), std::string::npos);
    EXPECT_EQ(found->serverFile.find('%'), std::string::npos); // expanded
}

namespace {

// Writes the default value of the class's subkey in one view of the registry (a subkey with
// no value when text is null).
void registerClassKey(HKEY hive, REGSAM view, const std::wstring &subkey, const wchar_t *text)
{
    // ASSERT_EQ in this void helper returns only from the helper; the test goes on.
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyExW(hive, subkey.c_str(), 0, nullptr, 0, KEY_SET_VALUE | view, nullptr,
                              &k, nullptr),
              ERROR_SUCCESS);
    // The byte count includes the terminator: L"Tovix.Both32" has 12 characters, so 13 wide
    // characters or 26 bytes.
    if (text)
        RegSetValueExW(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE *>(text),
                       DWORD((wcslen(text) + 1) * sizeof(wchar_t)));
    RegCloseKey(k);
}

} // namespace

TEST(WinClassRegistry, BothViewsAreListedAndAClassInBothShowsItsThirtyTwoBitRegistration)
{
    const std::wstring both = L"Software\\Classes\\CLSID\\{5A5A0003-0000-4000-8000-00000000FACE}";
    const std::wstring only32 = L"Software\\Classes\\CLSID\\{5A5A0004-0000-4000-8000-00000000FACE}";
    const std::wstring only64 = L"Software\\Classes\\CLSID\\{5A5A0005-0000-4000-8000-00000000FACE}";
    // The same key path names two keys, one in the 32-bit view and one in the 64-bit view.
    const REGSAM w32 = KEY_WOW64_32KEY, w64 = KEY_WOW64_64KEY;
    // The class in both views has a different ProgID in each, so the check below shows which
    // view's registration wins.
    registerClassKey(HKEY_LOCAL_MACHINE, w64, both + L"\\ProgID", L"Tovix.Both64.1");
    registerClassKey(HKEY_LOCAL_MACHINE, w32, both + L"\\ProgID", L"Tovix.Both32.1");
    registerClassKey(HKEY_LOCAL_MACHINE, w32, both + L"\\VersionIndependentProgID",
                     L"Tovix.Both32");
    // A Control subkey without a value; its presence alone makes the class count as a control.
    registerClassKey(HKEY_LOCAL_MACHINE, w32, both + L"\\Control", nullptr);
    registerClassKey(HKEY_LOCAL_MACHINE, w32, only32 + L"\\ProgID", L"Tovix.Only32.1");
    registerClassKey(HKEY_LOCAL_MACHINE, w32, only32 + L"\\InprocServer32", L"C:\\x86\\only.ocx");
    registerClassKey(HKEY_LOCAL_MACHINE, w64, only64 + L"\\ProgID", L"Tovix.Only64.1");

    // The listing is taken before the keys are removed from both views.
    const ClassList list = openClassRegistry()->classes();
    for (REGSAM view : {w32, w64}) {
        HKEY classes = nullptr;
        // A view that cannot be opened is skipped.
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Classes\\CLSID", 0, KEY_ALL_ACCESS | view,
                          &classes) != ERROR_SUCCESS)
            continue;
        for (const std::wstring *key : {&both, &only32, &only64})
            RegDeleteTreeW(classes, key->substr(key->rfind(L'\\') + 1).c_str());
        RegCloseKey(classes);
    }
    const auto find = [&](const char *id) -> const ClassRegistration * {
        const ClassRegistration *found = nullptr;
        for (const auto &c : list.classes)
            if (c.classId == id) {
                // A class registered in both views must be listed once, so a second match fails
                // the test.
                EXPECT_EQ(found, nullptr) << id << " is listed twice";
                found = &c;
            }
        return found;
    };
    const ClassRegistration *b = find("{5a5a0003-0000-4000-8000-00000000face}");
    ASSERT_NE(b, nullptr);
    // The 32-bit view's ProgID and its other values win for the class registered in both views.
    EXPECT_EQ(b->progId, "Tovix.Both32.1");
    EXPECT_EQ(b->versionIndependentProgId, "Tovix.Both32");
    EXPECT_TRUE(b->control);
    const ClassRegistration *x86 = find("{5a5a0004-0000-4000-8000-00000000face}");
    ASSERT_NE(x86, nullptr) << "a class registered for 32-bit programs only";
    EXPECT_EQ(x86->progId, "Tovix.Only32.1");
    EXPECT_EQ(x86->serverFile, "C:\\x86\\only.ocx");
    EXPECT_FALSE(x86->control);
    const ClassRegistration *x64 = find("{5a5a0005-0000-4000-8000-00000000face}");
    ASSERT_NE(x64, nullptr);
    EXPECT_EQ(x64->progId, "Tovix.Only64.1");
}
