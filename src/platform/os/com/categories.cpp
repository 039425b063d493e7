// The component categories manager.

#include <algorithm>
#include <cstdio>
#include <span>

#include "oxar/com/interface_list.h"
#include "oxar/com/ole.h"
#include "oxar/com/text.h"
#include "platform/os/com/servers.h"
#include "platform/os/registry.h"

namespace oxar::os {
namespace {

std::u16string CategoryKey(const CATID& category) {
    return u"Component Categories\\" + GuidText(category);
}

// The existence of this key is what marks the class as a member; no value is stored in it.
std::u16string MembershipKey(REFCLSID id, const CATID& category) {
    return ClassKey(id) + u"\\Implemented Categories\\" + GuidText(category);
}

// The registry's error code is dropped; a failure shows only as an empty UniqueKey, which
// RegisterClassImplCategories tests for.
UniqueKey CreateKey(const std::u16string& path) {
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key,
                    nullptr);
    return UniqueKey(key);
}

UniqueKey OpenKey(const std::u16string& path) {
    HKEY key = nullptr;
    RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key);
    return UniqueKey(key);
}

/// A key that is not there counts as deleted.
HRESULT DeleteKey(const std::u16string& path) {
    // The key is opened first so that unregistering something twice still succeeds.
    return !OpenKey(path) || RegDeleteKeyW(HKEY_CLASSES_ROOT, path.c_str()) == ERROR_SUCCESS ? S_OK : E_FAIL;
}

std::vector<CLSID> RegisteredClasses() {
    std::vector<CLSID> classes;
    const UniqueKey root = OpenKey(u"CLSID");
    for (DWORD index = 0;; ++index) {
        WCHAR name[MAX_PATH];
        // Set anew on each pass, because the call overwrites it with the length of the name it
        // found.
        DWORD length = MAX_PATH;
        // The end of the list and a real error both stop the walk, and the classes found so far
        // are returned.
        if (RegEnumKeyExW(root.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        // Subkeys whose names do not parse as class ids are passed over.
        if (CLSID id; SUCCEEDED(CLSIDFromString(name, &id))) classes.push_back(id);
    }
    return classes;
}

/// The neighbouring servers' classes in their own order, then the further ones of the registry.
std::vector<CLSID> ClassesOf(std::span<const CATID> categories) {
    std::vector<CLSID> members;
    // Keeps the first place of each class, so one that is in several categories, or both served
    // and in the registry, is listed once.
    const auto add = [&](REFCLSID id) {
        if (std::find(members.begin(), members.end(), id) == members.end()) members.push_back(id);
    };
    FindServedClass([&](const ServedClass& served) {
        for (const CATID* category : served.description.categories) {
            // An entry in a class's category list may be null.
            if (category && std::count(categories.begin(), categories.end(), *category) > 0)
                add(*served.description.id);
        }
        // Never accepting a class turns the search into a walk over the served classes.
        return false;
    });
    for (const CLSID& id : RegisteredClasses()) {
        for (const CATID& category : categories) {
            // Opening the key is the whole membership test, and the handle closes at once.
            if (OpenKey(MembershipKey(id, category))) add(id);
        }
    }
    return members;
}

class GuidEnumerator final : public CountedObject<IEnumGUID> {
public:
    explicit GuidEnumerator(std::vector<GUID> guids) : guids_(std::move(guids)) {}

    // The position carries over between calls. With five ids, two requests for three yield three
    // with S_OK, then two with S_FALSE; a request for none gives S_OK.
    HRESULT Next(ULONG count, GUID* guids, ULONG* fetched) override {
        if (!guids) return E_POINTER;
        ULONG taken = 0;
        while (taken < count && position_ < guids_.size()) guids[taken++] = guids_[position_++];
        if (fetched) *fetched = taken;
        return taken == count ? S_OK : S_FALSE;
    }

private:
    std::vector<GUID> guids_;
    size_t position_ = 0;
};

class CategoryManager final : public CountedObject<ICatRegister, ICatInformation> {
public:
    // Stops at the first failure, and categories written before it stay registered. Registering a
    // category again for the same language replaces its description.
    HRESULT RegisterCategories(ULONG count, const CATEGORYINFO* categories) override {
        if (count > 0 && !categories) return E_POINTER;
        for (const CATEGORYINFO& category : std::span(categories, count)) {
            // Room for the eight hex digits of a 32-bit number and the terminator. The text names
            // the registry value: 0x409 becomes "409".
            char language[sizeof "FFFFFFFF"];
            std::snprintf(language, sizeof language, "%X", category.lcid);
            // A description that fills its array has no terminator.
            const std::u16string_view whole(category.szDescription, std::size(category.szDescription));
            const std::u16string text(whole.substr(0, whole.find(u'\0')));
            const auto* description = reinterpret_cast<const BYTE*>(text.c_str());
            // The size is in bytes and takes in the terminator, as REG_SZ expects: four characters
            // make 10 bytes.
            const auto size = static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR));
            const UniqueKey key = CreateKey(CategoryKey(category.catid));
            if (RegSetValueExW(key.get(), ToUtf16(language).c_str(), 0, REG_SZ, description, size) != ERROR_SUCCESS)
                return E_FAIL;
        }
        return S_OK;
    }

    // Removes the category's own key only; membership keys under the classes stay.
    HRESULT UnRegisterCategories(ULONG count, const CATID* categories) override {
        if (count > 0 && !categories) return E_POINTER;
        for (const CATID& category : std::span(categories, count))
            OXAR_RETURN_IF_FAILED(DeleteKey(CategoryKey(category)));
        return S_OK;
    }

    HRESULT RegisterClassImplCategories(REFCLSID id, ULONG count, const CATID* categories) override {
        if (count > 0 && !categories) return E_POINTER;
        for (const CATID& category : std::span(categories, count)) {
            // Needs no earlier RegisterCategories call for the category, as nothing here looks for
            // its key.
            if (!CreateKey(MembershipKey(id, category))) return E_FAIL;
        }
        return S_OK;
    }

    HRESULT UnRegisterClassImplCategories(REFCLSID id, ULONG count, const CATID* categories) override {
        if (count > 0 && !categories) return E_POINTER;
        for (const CATID& category : std::span(categories, count))
            OXAR_RETURN_IF_FAILED(DeleteKey(MembershipKey(id, category)));
        return S_OK;
    }

    // No class can require a category here, so what the caller offers in `required` excludes none.
    HRESULT EnumClassesOfCategories(ULONG implemented_count, const CATID* implemented, ULONG /*required_count*/,
                                    const CATID* /*required*/, IEnumGUID** classes) override {
        OXAR_CLEAR_OUT(classes);
        if (!implemented) return E_POINTER;
        // The members are gathered now, so the enumerator does not see later registrations.
        return Make<GuidEnumerator>(ClassesOf({implemented, implemented_count})).CopyTo(classes);
    }
};

}  // namespace

// Managers hold no state of their own: what one registers in the registry, another finds.
ComPtr<IUnknown> CreateCategoryManager() {
    return Make<CategoryManager>()->AsUnknown();
}

}  // namespace oxar::os
