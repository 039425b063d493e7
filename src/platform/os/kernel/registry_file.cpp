/*
 * Keeps the registry in a text file and a parsed copy of it in memory. ReadRegistry parses the
 * file again only when its identity, size or time has changed. ChangeRegistry locks the folder,
 * brings the copy up to date, applies the change and replaces the whole file by renaming a new one
 * over it. Readers take no file lock, since the renaming shows them either the old file or the new
 * one.
 */
#include "platform/os/kernel/registry_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "oxar/com/text.h"
#include "platform/os/kernel/posix.h"

// The file is text that can be edited by hand:
//
//     [HKEY_CURRENT_USER\Software\OXAR\Pentar\Settings]
//     DefaultLabelEngine=text:{...}
//     MagnifierZoom=number:400
//
// A value of any other kind has its type's number and its bytes. Awkward bytes are written as %XX.

namespace oxar::os {
namespace {

namespace fs = std::filesystem;

std::string Escape(std::string_view bytes) {
    std::string escaped;
    for (const char c : bytes) {
        const auto code = static_cast<unsigned char>(c);
        // The remaining bytes are zero, so an ordinary character is already a terminated string.
        char digits[sizeof "%FF"] = {c};
        // These would break the line format: control characters include the line's end, "=" ends a
        // name and "[" opens a key. "a=b" becomes "a%3Db"; UTF-8 bytes above 0x7F stay as they
        // are.
        if (code < ' ' || c == '%' || c == '=' || c == '[') std::snprintf(digits, sizeof digits, "%%%02X", code);
        escaped += digits;
    }
    return escaped;
}

std::string Unescape(std::string_view text) {
    std::string bytes;
    for (size_t i = 0; i < text.size(); ++i) {
        auto code = static_cast<unsigned char>(text[i]);
        // A percent sign with fewer than two characters after it is kept as it stands.
        if (code == '%' && i + 2 < text.size()) {
            std::from_chars(&text[i + 1], &text[i + 1] + 2, code, 16);
            i += 2;
        }
        bytes += static_cast<char>(code);
    }
    return bytes;
}

std::string FormatData(const RegistryValue& value) {
    // A REG_DWORD of any other size is written as bytes below, which keeps its data whole.
    if (value.type == REG_DWORD && value.data.size() == sizeof(DWORD)) {
        DWORD number = 0;
        std::memcpy(&number, value.data.data(), sizeof number);
        return "number:" + std::to_string(number);
    }
    if (value.type == REG_SZ) {
        std::u16string text(value.data.size() / sizeof(WCHAR), 0);
        std::copy_n(value.data.begin(), text.size() * sizeof(WCHAR), reinterpret_cast<BYTE*>(text.data()));
        // Stops at the first null unit, so the terminator is not stored; ParseValue adds it again.
        return "text:" + Escape(ToUtf8(text.c_str()));
    }
    return std::to_string(value.type) + ':' + Escape(std::string(value.data.begin(), value.data.end()));
}

DWORD ParseNumber(std::string_view text) {
    // Stays 0 when the text does not begin with a number or the number is too large.
    DWORD number = 0;
    std::from_chars(text.data(), text.data() + text.size(), number);
    return number;
}

RegistryValue ParseValue(std::string_view name, std::string_view kind, const std::string& data) {
    // The name is still escaped here, whereas Parse has already unescaped the data.
    const auto make = [&](DWORD type, const void* bytes, size_t size) {
        const auto* first = static_cast<const BYTE*>(bytes);
        return RegistryValue{ToUtf16(Unescape(name)), type, {first, first + size}};
    };
    if (kind == "number") {
        const DWORD number = ParseNumber(data);
        return make(REG_DWORD, &number, sizeof number);
    }
    if (kind == "text") {
        const std::u16string text = ToUtf16(data);
        // One unit more for the terminator: "abc" becomes 8 bytes.
        return make(REG_SZ, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    }
    return make(ParseNumber(kind), data.data(), data.size());
}

RegistryKeys Parse(std::istream&& in) {
    RegistryKeys keys;
    RegistryKey* key = nullptr;
    for (std::string line; std::getline(in, line);) {
        const size_t equals = line.find('=');
        // Searched from the equals sign on, so names may contain colons, and later colons belong
        // to the data. Without an equals sign none is found and the line is skipped.
        const size_t colon = line.find(':', equals);
        if (line.starts_with('[') && line.ends_with(']')) {
            const std::u16string path = ToUtf16(Unescape(line.substr(1, line.size() - 2)));
            // A key that is listed twice is merged, and of two values with the same name the later
            // one wins.
            key = &keys.try_emplace(UpperCase(path), RegistryKey{path, {}}).first->second;
        } else if (key && colon != std::string::npos) {
            const RegistryValue value = ParseValue(line.substr(0, equals), line.substr(equals + 1, colon - equals - 1),
                                                   Unescape(line.substr(colon + 1)));
            key->values[UpperCase(value.name)] = value;
        }
    }
    return keys;
}

// Writes only what the map holds: lines that Parse skipped, such as notes made by hand, are gone
// after the next change.
bool Write(const RegistryKeys& keys, const fs::path& path) {
    std::ofstream out(path, std::ios::binary);
    for (const auto& [upper_path, key] : keys) {
        out << '[' << Escape(ToUtf8(key.path)) << "]\n";
        for (const auto& [upper_name, value] : key.values)
            out << Escape(ToUtf8(value.name)) << '=' << FormatData(value) << '\n';
    }
    // Closing flushes the rest, so a full disk shows in good() only afterwards.
    out.close();
    return out.good();
}

/// Empty for a user who has no home.
fs::path RegistryPath() {
    // The first variable that is set decides, and OXAR_REGISTRY names the file itself rather than
    // a folder.
    if (const std::string file = Environment("OXAR_REGISTRY"); !file.empty()) return file;
    if (const fs::path folder = Environment("XDG_CONFIG_HOME"); !folder.empty()) return folder / "oxar/registry";
    if (const fs::path home = Environment("HOME"); !home.empty()) return home / ".config/oxar/registry";
    return {};
}

/// The keys as they were last read or written.
class Cache {
public:
    // To be held by the caller during any use of the cache; the methods do not lock it.
    std::mutex mutex;
    RegistryKeys keys;

    void Refresh(const fs::path& path) {
        struct stat now {};
        // A file that cannot be found counts as an empty registry.
        if (stat(path.c_str(), &now) != 0) {
            keys.clear();
            Forget();
        } else if (!file_ || now.st_ino != seen_.st_ino || now.st_dev != seen_.st_dev || now.st_size != seen_.st_size ||
                   now.st_mtim.tv_sec != seen_.st_mtim.tv_sec || now.st_mtim.tv_nsec != seen_.st_mtim.tv_nsec) {
            // Before the parsing: if the file is replaced in between, the older identity is on
            // record and the next refresh reads again.
            Remember(path);
            keys = Parse(std::ifstream(path, std::ios::binary));
        }
    }

    void Remember(const fs::path& path) {
        file_ = Descriptor(open(path.c_str(), O_RDONLY | O_CLOEXEC));
        // Asks the open descriptor, not the path, so the record describes the very file that is
        // held.
        if (file_) fstat(file_.Get(), &seen_);
    }

    // Without a held file, the next refresh parses whatever the file's state is.
    void Forget() { file_ = Descriptor(); }

private:
    Descriptor file_;  ///< Kept open, so that no later file can have the same inode number.
    struct stat seen_ {};
};

}  // namespace

// The callback runs under the cache's mutex, so it must not call ReadRegistry or ChangeRegistry
// itself.
LSTATUS ReadRegistry(const std::function<LSTATUS(const RegistryKeys&)>& look) {
    auto& cache = Lasting<Cache>();
    const std::lock_guard lock(cache.mutex);
    cache.Refresh(RegistryPath());
    return look(cache.keys);
}

LSTATUS ChangeRegistry(const std::function<LSTATUS(RegistryKeys&)>& change) {
    auto& cache = Lasting<Cache>();
    const std::lock_guard lock(cache.mutex);
    std::error_code error;
    // Made absolute so that a bare file name has a parent folder to lock.
    const fs::path path = fs::absolute(RegistryPath(), error);
    if (!error) fs::create_directories(path.parent_path(), error);

    // The file is replaced at each change, so it is its folder that writers lock.
    const Descriptor folder(open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder) return ERROR_ACCESS_DENIED;
    // Tried again when a signal interrupts the wait. The lock lasts until `folder` is closed on
    // return.
    while (flock(folder.Get(), LOCK_EX) != 0 && errno == EINTR) {
    }

    // Under the lock, so that the change builds on what other processes wrote last and does not
    // undo it.
    cache.Refresh(path);
    // A callback that fails must leave the keys untouched, since they stay in the cache without
    // being written.
    if (const LSTATUS status = change(cache.keys); status != ERROR_SUCCESS) return status;
    // In the same folder, so that the renaming stays within one file system.
    const fs::path fresh = path.native() + ".new";
    if (!Write(cache.keys, fresh) || std::rename(fresh.c_str(), path.c_str()) != 0) {
        fs::remove(fresh, error);
        // The keys in memory already contain the change that was not saved, so they have to be
        // read again.
        cache.Forget();
        return ERROR_ACCESS_DENIED;
    }
    // Spares the next call from parsing what was just written.
    cache.Remember(path);
    return ERROR_SUCCESS;
}

}  // namespace oxar::os
