/*
 * Turns the entries of an object map into registry keys and category registrations, and takes them
 * out again. An entry that is itself a category goes to the category manager alone; for a class,
 * the keys are written first and its categories added after. Registering a class begins by
 * clearing the keys of its earlier registration, so the order of the steps matters. The first
 * failing entry ends either loop, and what was done for the entries before it stays done.
 */
#include "framework/registration.h"

#include <algorithm>

#include "framework/module.h"
#include "framework/registry_keys.h"
#include "oxar/com/ole.h"
#include "platform/kernos/values.h"
#include "platform/os/modules.h"

namespace oxar {
namespace {

constexpr CATID kProgrammableCategory = ParseGuid("40FC6ED5-2438-11CF-A3DB-080036F12502");
constexpr int32_t kProgIdVersion = 1;
constexpr DWORD kEnglish = 1033;

String FormatGuidString(REFGUID guid) {
    return Guid(guid).ToString();
}

String ClassKey(REFCLSID id) {
    return String::Format(u"CLSID\\%s", FormatGuidString(id));
}

// With the prefix "Maps" and the name "Layer", `plain` is "Maps.Layer" and `versioned` is
// "Maps.Layer.1".
struct ProgIds {
    ProgIds(std::u16string_view prefix, std::u16string_view name)
        : plain(String::Format(u"%s.%s", prefix, name)),
          versioned(String::Format(u"%s.%s.%ld", prefix, name, kProgIdVersion)) {}

    String plain;
    String versioned;
};

/// Writes a text value, by default the key's unnamed one.
bool WriteText(const String& path, const String& text, const WCHAR* name = nullptr) {
    UniqueKey key;
    // Creating a key that exists just opens it, so several values can be written to one path in
    // turn. The size is in bytes and takes in the closing null: a text of 4 characters is stored
    // as 10 bytes.
    return CreateRegistryKey(HKEY_CLASSES_ROOT, path, key) == ERROR_SUCCESS &&
           RegSetValueExW(key.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR))) == ERROR_SUCCESS;
}

/// Empty when the class has none.
String ProgIdOf(REFCLSID id) {
    WCHAR* text = nullptr;
    if (FAILED(ProgIDFromCLSID(id, &text))) return {};
    // The runtime allocates the text and leaves it to the caller to free. The returned string is
    // built before `owner` lets go of it.
    const std::unique_ptr<WCHAR, TaskMemoryDeleter> owner(text);
    return text;
}

template <class Method, class... Args>
HRESULT CallCategoryManager(Method method, const Args&... args) {
    ComPtr<ICatRegister> manager;
    OXAR_RETURN_IF_FAILED(Create(CLSID_StdComponentCategoriesMgr, manager));
    return (manager->*method)(args...);
}

HRESULT RegisterComponentCategory(const CATID& category, std::u16string_view description) {
    CATEGORYINFO info{category, kEnglish, {}};
    // `copy` writes no closing null. The braces above have zeroed the array, and leaving its last
    // element alone keeps a longer description terminated, cut to 127 characters.
    description.copy(info.szDescription, std::size(info.szDescription) - 1);
    return CallCategoryManager(&ICatRegister::RegisterCategories, 1, &info);
}

HRESULT RegisterImplementedCategory(REFCLSID id, const CATID& category) {
    return CallCategoryManager(&ICatRegister::RegisterClassImplCategories, id, 1, &category);
}

HRESULT UnregisterImplementedCategory(REFCLSID id, const CATID& category) {
    return CallCategoryManager(&ICatRegister::UnRegisterClassImplCategories, id, 1, &category);
}

bool ForAllCategories(const ObjectMapEntry& entry, HRESULT (*change)(REFCLSID, const CATID&)) {
    // Null pointers in the list are skipped, and an empty list succeeds. The first failure ends
    // the walk, so later categories are then left unchanged.
    return std::ranges::all_of(
        entry.categories, [&](const CATID* category) { return !category || SUCCEEDED(change(*entry.id, *category)); });
}

bool DeleteClassKeys(const ProgIds& prog_ids, REFCLSID id) {
    return DeleteRegistryKeyTree(HKEY_CLASSES_ROOT, ClassKey(id)) &&
           DeleteRegistryKeyTree(HKEY_CLASSES_ROOT, prog_ids.plain) &&
           DeleteRegistryKeyTree(HKEY_CLASSES_ROOT, prog_ids.versioned);
}

/// Removes the class's registration, whatever prefix it was made under.
bool UnregisterProgIDs(const ObjectMapEntry& entry) {
    // The runtime also knows the ProgIDs of unregistered servers, so it is the key that tells.
    UniqueKey key;
    if (OpenRegistryKey(HKEY_CLASSES_ROOT, ClassKey(*entry.id) + u"\\ProgID", key) != ERROR_SUCCESS) return true;
    // The key lies in the tree that is deleted below, so its handle is closed first.
    key.reset();
    const String registered = ProgIdOf(*entry.id);
    const size_t dot = registered.find(u'.');
    // The prefix comes from the registry and the name from the entry: a registered "Old.Layer.1"
    // for the entry "Layer" removes "Old.Layer" and "Old.Layer.1". Without a dot there is no
    // prefix to go by, so nothing is deleted and the call succeeds.
    return dot == String::npos || DeleteClassKeys({registered.substr(0, dot), entry.name}, *entry.id);
}

bool RegisterInprocServer(const ObjectMapEntry& entry, const String& description) {
    // Indexed by the number of `entry.threading_model`, so the order must match that enumeration:
    // 0 is Apartment, 1 Free and 2 Both.
    constexpr const WCHAR* kThreadingModels[] = {u"Apartment", u"Free", u"Both"};
    // This has to come before the writes, since it deletes the whole class key. Its result is
    // ignored: a failed clean-up does not stop the new registration.
    UnregisterProgIDs(entry);
    const String key = ClassKey(*entry.id);
    WCHAR path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(ModuleHandle, path, MAX_PATH);
    // A path that fills the buffer was cut, and would name no file.
    return WriteText(key, description) && length > 0 && length < MAX_PATH &&
           WriteText(key + u"\\InprocServer32", std::u16string_view(path, length)) &&
           WriteText(key + u"\\InprocServer32", kThreadingModels[static_cast<size_t>(entry.threading_model)],
                     u"ThreadingModel");
}

bool RegisterClassKeys(const ObjectMapEntry& entry, REFGUID type_library) {
    const auto [plain, versioned] = ProgIds(entry.library, entry.name);
    const String id = FormatGuidString(*entry.id);
    const String key = ClassKey(*entry.id);
    const std::pair<String, String> texts[] = {
        {plain, plain},
        {plain + u"\\CLSID", id},
        {plain + u"\\CurVer", versioned},
        {versioned, plain},
        {versioned + u"\\CLSID", id},
        {key + u"\\VersionIndependentProgID", plain},
        {key + u"\\ProgID", versioned},
        {key + u"\\TypeLib", FormatGuidString(type_library)},
    };
    // The server goes first because `RegisterInprocServer` clears the old ProgID and class keys;
    // run later, it would delete the texts just written. The category comes last, as it is stored
    // below the class key.
    return RegisterInprocServer(entry, plain) &&
           std::ranges::all_of(texts, [](const auto& text) { return WriteText(text.first, text.second); }) &&
           SUCCEEDED(RegisterImplementedCategory(*entry.id, kProgrammableCategory));
}

// Returns nothing, so a failed write here does not fail the registration of the class.
void RegisterExtendedErrors(REFCLSID id, REFCLSID service) {
    const String name = ProgIdOf(service);
    WriteText(ClassKey(id) + u"\\ExtendedErrors\\" + FormatGuidString(service),
              name.empty() ? u"Error Lookup Service" : name);
}

HRESULT RegisterEntry(const ObjectMapEntry& entry, REFGUID type_library) {
    // A category entry carries its own identifier as the first of its categories, which must not
    // be null, and its name serves as the description.
    if (entry.is_category) return RegisterComponentCategory(*entry.categories[0], entry.name);
    if (!RegisterClassKeys(entry, type_library)) return SELFREG_E_CLASS;
    if (!ForAllCategories(entry, RegisterImplementedCategory)) return E_FAIL;
    if (entry.extended_errors) RegisterExtendedErrors(*entry.id, *entry.extended_errors);
    return S_OK;
}

HRESULT UnregisterEntry(const ObjectMapEntry& entry) {
    if (entry.is_category) return CallCategoryManager(&ICatRegister::UnRegisterCategories, 1, entry.categories[0]);
    if (!ForAllCategories(entry, UnregisterImplementedCategory)) return E_FAIL;
    return UnregisterProgIDs(entry) ? S_OK : SELFREG_E_CLASS;
}

}  // namespace

HRESULT RegisterObjectMap(const ObjectMap& map, REFGUID type_library) {
    for (const ObjectMapEntry& entry : map.Entries()) OXAR_RETURN_IF_FAILED(RegisterEntry(entry, type_library));
    return S_OK;
}

HRESULT UnregisterObjectMap(const ObjectMap& map) {
    for (const ObjectMapEntry& entry : map.Entries()) OXAR_RETURN_IF_FAILED(UnregisterEntry(entry));
    return S_OK;
}

}  // namespace oxar
