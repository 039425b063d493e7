/*
 * Finds classes in the libraries beside this one and reads class texts from the registry. A search
 * walks one lasting catalogue, which starts with the paths of the neighbouring libraries and no
 * classes. When it runs past the classes known so far, the next library is loaded and asked to
 * describe its own, until one matches or no library is left. Later searches reuse what was read.
 * Registry lookups use neither the catalogue nor its lock.
 */
#include "platform/os/com/servers.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <mutex>

#include "oxar/com/text.h"
#include "platform/os/kernel/posix.h"
#include "platform/os/modules.h"
#include "platform/os/registry.h"

namespace oxar::os {
namespace {

namespace fs = std::filesystem;

constexpr DWORD kLongestPath = 4096;

/// The libraries named "liboxar*.so" in this library's folder, sorted.
std::deque<fs::path> NeighbouringLibraries() {
    // The address of this very function leads to the library that holds it, rather than to the
    // program. The reference count is left unchanged, so there is nothing to free.
    HMODULE self = nullptr;
    WCHAR own_file[kLongestPath] = {};
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<const void*>(&NeighbouringLibraries), &self);
    GetModuleFileNameW(self, own_file, kLongestPath);

    std::deque<fs::path> libraries;
    std::error_code ignored;
    // With an error code, a folder that cannot be opened gives an empty range instead of an
    // exception.
    for (const auto& entry : fs::directory_iterator(fs::path(ToUtf8(own_file)).parent_path(), ignored)) {
        const fs::path& file = entry.path();
        if (file.filename().native().starts_with("liboxar") && file.extension() == ".so") libraries.push_back(file);
    }
    // Directory order is unspecified; sorting fixes which library is read first, and so which of
    // two matching classes wins.
    std::sort(libraries.begin(), libraries.end());
    return libraries;
}

struct Catalogue {
    /// Recursive, because a server may create objects while it is being loaded.
    std::recursive_mutex mutex;
    std::deque<fs::path> unread = NeighbouringLibraries();
    // Only ever appended to. A deque keeps its elements in place when it grows at the end, so
    // pointers from FindServedClass stay valid after the lock is released; a vector would break
    // that.
    std::deque<ServedClass> classes;

    void ReadNextLibrary() {
        // Taken off the list before loading, because a search made during the load comes back here
        // and must go on with the next library.
        const fs::path file = std::move(unread.front());
        unread.pop_front();
        const HMODULE server = LoadLibraryW(ToUtf16(file.native()).c_str());
        auto* describe = reinterpret_cast<DescribeClassFunction*>(GetProcAddress(server, "oxarDescribeClass"));
        auto* get = reinterpret_cast<DllGetClassObjectFunction*>(GetProcAddress(server, "DllGetClassObject"));
        if (!describe || !get) {
            FreeLibrary(server);
            return;
        }
        ClassDescription description;
        for (uint32_t index = 0; describe(index, &description) == S_OK; ++index) {
            // The exchange hands describe a fresh description each time, so nothing carries over
            // from the class before.
            classes.push_back({std::exchange(description, {}), get});
        }
    }
};

}  // namespace

const ServedClass* FindServedClass(const std::function<bool(const ServedClass&)>& matches) {
    auto& catalogue = Lasting<Catalogue>();
    const std::lock_guard lock(catalogue.mutex);
    // An index survives growth of the deque during a load or a call of `matches`, where an
    // iterator would not. The inner loop repeats because a library may add no classes.
    for (size_t index = 0;; ++index) {
        while (index == catalogue.classes.size() && !catalogue.unread.empty()) catalogue.ReadNextLibrary();
        if (index == catalogue.classes.size()) return nullptr;
        if (matches(catalogue.classes[index])) return &catalogue.classes[index];
    }
}

std::u16string RegisteredText(const std::u16string& key) {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return {};
    const UniqueKey closer(opened);
    // Zeroed and one unit longer than the size offered, so the text is terminated even if the
    // stored value is not, and is empty if the query fails.
    WCHAR text[kLongestPath + 1] = {};
    DWORD size = kLongestPath * sizeof(WCHAR);
    RegQueryValueExW(opened, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size);
    return text;
}

}  // namespace oxar::os
