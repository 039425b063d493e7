/*
 * Exercises the registry calls on keys below HKEY_CURRENT_USER: the tree of keys first, then the
 * sizes and types of a value. CreateKey checks whether a key was made or found, so the tests
 * depend on a clean start. Each therefore deletes its keys at the end, children before parents.
 */
#include "platform/os/registry.h"

#include "support/testing.h"

namespace oxar {
namespace {

// The returned owner closes the key; where a caller drops it, the key is closed at once but stays
// in the registry.
UniqueKey CreateKey(const WCHAR* path, DWORD expected_disposition) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition), 0);
    EXPECT_EQ(disposition, expected_disposition);
    return UniqueKey(key);
}

TEST(Registry, KeysFormATreeThatIgnoresCase) {
    // Creates the missing levels above as well.
    CreateKey(u"Software\\TreeTest\\One\\Deep", REG_CREATED_NEW_KEY);
    CreateKey(u"Software\\TreeTest\\One Two", REG_CREATED_NEW_KEY);
    // Other case and a backslash at the end still lead to the existing key.
    const UniqueKey top = CreateKey(u"SOFTWARE\\treetest\\", REG_OPENED_EXISTING_KEY);

    std::vector<std::string> names;
    WCHAR name[MAX_PATH];
    // The call replaces length with that of the name, so it is set back to the full buffer before
    // each round.
    for (DWORD length = MAX_PATH; RegEnumKeyExW(top.get(), static_cast<DWORD>(names.size()), name, &length, nullptr,
                                                nullptr, nullptr, nullptr) == ERROR_SUCCESS;
         length = MAX_PATH) {
        names.push_back(ToUtf8({name, length}));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"One", "One Two"}));

    // One still has Deep below it, so it cannot go before that does.
    EXPECT_EQ(RegDeleteKeyW(top.get(), u"One"), ERROR_ACCESS_DENIED);
    for (const WCHAR* path : {u"one\\deep", u"One", u"One Two"})
        EXPECT_EQ(RegDeleteKeyW(top.get(), path), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(top.get(), u"One"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\TreeTest"), ERROR_SUCCESS);
}

TEST(Registry, AValueTellsItsSizeAndNeverOverrunsABuffer) {
    const UniqueKey key = CreateKey(u"Software\\ValueTest", REG_CREATED_NEW_KEY);
    ASSERT_EQ(RegSetValueExW(key.get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(u"abc"), 8), ERROR_SUCCESS);

    WCHAR text[4] = {};
    DWORD type = 0;
    // Four bytes are too few for the eight of "abc" and its terminator. The failed call puts the
    // needed 8 into size, which the second call then uses as it is.
    DWORD size = 4;
    EXPECT_EQ(RegQueryValueExW(key.get(), u"", nullptr, &type, reinterpret_cast<BYTE*>(text), &size), ERROR_MORE_DATA);
    EXPECT_EQ(text[2], 0);
    EXPECT_EQ(size, 8U);
    EXPECT_EQ(RegQueryValueExW(key.get(), u"", nullptr, &type, reinterpret_cast<BYTE*>(text), &size), ERROR_SUCCESS);
    EXPECT_EQ(ToUtf8(text), "abc");
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(RegQueryValueExW(key.get(), u"other", nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\ValueTest"), ERROR_SUCCESS);
}

}  // namespace
}  // namespace oxar
