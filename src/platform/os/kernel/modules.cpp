#include "platform/os/modules.h"

#include <dlfcn.h>
#include <link.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>

#include "oxar/com/text.h"
#include "platform/os/kernel/posix.h"

using namespace oxar;
using namespace oxar::os;

// A module's handle is the loader's, which is also the address of the module's link map.

namespace {

std::filesystem::path ModuleFile(HMODULE module) {
    const std::filesystem::path name = module ? reinterpret_cast<const link_map*>(module)->l_name : "";
    std::error_code ignored;
    if (name.empty()) return std::filesystem::read_symlink("/proc/self/exe", ignored);
    // The name may be relative to the directory that was current at loading; the origin is not.
    char folder[PATH_MAX] = {};
    const bool has_origin = name.is_relative() && dlinfo(module, RTLD_DI_ORIGIN, folder) == 0;
    return std::filesystem::weakly_canonical(has_origin ? folder / name.filename() : name, ignored);
}

/// Opens the libraries that the module at `file` lists beside itself, in FILE.libraries, each after those that it
/// needs, before the module itself. The loader binds the symbols of each library that an opening brings by searching
/// the tree of libraries below the one opened, from its top: opened one by one from the bottom, each library finds its
/// own symbols and those of what it needs near the top, where under a server over GDAL it would pass a hundred others
/// for each. That takes a third off the server's loading. A library that cannot be opened on its own is left to the
/// module's opening, which tells of what fails.
void OpenLibrariesBelow(const std::string& file) {
    // A bare name is the loader's to find, and lists nothing.
    if (file.find('/') == std::string::npos) return;
    if (void* const loaded = dlopen(file.c_str(), RTLD_LAZY | RTLD_NOLOAD)) {
        dlclose(loaded);  // loaded, and with it all that it needs
        return;
    }
    std::ifstream list(file + ".libraries");
    std::string name;
    while (std::getline(list, name)) {
        // Each stays open for the process, as it would under the module.
        if (!name.empty() && !dlopen(name.c_str(), RTLD_LAZY | RTLD_LOCAL)) dlerror();
    }
}

}  // namespace

HMODULE LoadLibraryW(const WCHAR* path) {
    const std::string file = NativePath(path);
    OpenLibrariesBelow(file);
    void* module = dlopen(file.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!module) Fail(ERROR_FILE_NOT_FOUND);
    return static_cast<HMODULE>(module);
}

BOOL FreeLibrary(HMODULE module) {
    return module && dlclose(module) == 0;
}

void* GetProcAddress(HMODULE module, const char* name) {
    return module ? dlsym(module, name) : nullptr;
}

BOOL GetModuleHandleExW(DWORD flags, const void* address, HMODULE* module) {
    constexpr DWORD kNeededFlags =
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
    if (!module || flags != kNeededFlags) return Fail(ERROR_INVALID_PARAMETER);
    *module = nullptr;
    Dl_info symbol;
    return dladdr1(address, &symbol, reinterpret_cast<void**>(module), RTLD_DL_LINKMAP) != 0;
}

DWORD GetModuleFileNameW(HMODULE module, WCHAR* path, DWORD capacity) {
    const std::u16string name = ToUtf16(ModuleFile(module).native());
    if (name.size() < capacity) return CopyToBuffer(name, path, capacity);
    if (capacity > 0) CopyToBuffer(name.substr(0, capacity - 1), path, capacity);
    Fail(ERROR_INSUFFICIENT_BUFFER);
    return capacity;
}

BOOL DisableThreadLibraryCalls(HMODULE module) {
    // The loader sends no thread notifications in the first place.
    return module != nullptr;
}

int LoadStringW(HINSTANCE module, UINT number, WCHAR* text, int capacity) {
    if (capacity <= 0) return 0;
    const auto find = reinterpret_cast<const WCHAR* (*)(uint32_t)>(GetProcAddress(module, "oxarFindString"));
    const WCHAR* found = find ? find(number) : nullptr;
    const auto room = static_cast<DWORD>(capacity);
    return static_cast<int>(CopyToBuffer(std::u16string_view(found ? found : u"").substr(0, room - 1), text, room));
}
