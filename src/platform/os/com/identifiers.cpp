// GUIDs, their texts, and ProgIDs.

#include <sys/random.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "oxar/com/text.h"
#include "platform/os/com/servers.h"
#include "platform/os/kernel/posix.h"

using namespace oxar;
using namespace oxar::os;

namespace {

// X stands for a hexadecimal digit of either case; the other characters must match as they are.
// Its 38 characters also set the buffer sizes below.
constexpr std::string_view kGuidPattern = "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}";
constexpr std::u16string_view kVersionSuffix = u".1";

std::optional<GUID> ParseGuidText(std::u16string_view wide_text) {
    const std::string text = ToUtf8(wide_text);
    const auto fits = [](char c, char pattern) {
        return pattern == 'X' ? std::isxdigit(static_cast<unsigned char>(c)) != 0 : c == pattern;
    };
    // Comparing both ranges to their ends also refuses texts that are too short or too long. Past
    // this check each from_chars below finds the digits it expects, so its errors need no
    // handling.
    if (!std::equal(text.begin(), text.end(), kGuidPattern.begin(), kGuidPattern.end(), fits)) return std::nullopt;

    const char* next = text.data() + 1;
    // The field's size says how many digits to read: 8 for Data1, 4 for Data2, 2 for each byte of
    // Data4. A dash is skipped wherever one comes next, which covers the one after the second byte
    // of Data4.
    const auto take = [&](auto& field) {
        if (*next == '-') ++next;
        next = std::from_chars(next, next + 2 * sizeof field, field, 16).ptr;
    };
    GUID guid{};
    take(guid.Data1);
    take(guid.Data2);
    take(guid.Data3);
    for (uint8_t& byte : guid.Data4) take(byte);
    return guid;
}

}  // namespace

std::u16string oxar::os::GuidText(REFGUID guid) {
    char text[kGuidPattern.size() + 1];
    const uint8_t* tail = guid.Data4;
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.Data1, guid.Data2,
                  guid.Data3, tail[0], tail[1], tail[2], tail[3], tail[4], tail[5], tail[6], tail[7]);
    return ToUtf16(text);
}

void* CoTaskMemAlloc(size_t size) {
    return std::malloc(size);
}

void CoTaskMemFree(void* memory) {
    std::free(memory);
}

HRESULT CoCreateGuid(GUID* guid) {
    if (!guid) return E_INVALIDARG;
    // An error or a short read differs from the size, so a partly filled GUID is not reported as
    // success.
    if (getrandom(guid, sizeof *guid, 0) != sizeof *guid) return E_FAIL;
    // The version and variant bits of a random UUID.
    guid->Data3 = (guid->Data3 & 0x0FFF) | 0x4000;
    // Whatever was drawn, Data3 now lies in 0x4000 to 0x4FFF and this byte in 0x80 to 0xBF, which
    // leaves 122 random bits.
    guid->Data4[0] = (guid->Data4[0] & 0x3F) | 0x80;
    return S_OK;
}

// Returns the count with the terminator, 39, or 0 with the buffer untouched when it is too small.
int StringFromGUID2(REFGUID guid, WCHAR* text, int capacity) {
    constexpr int kNeeded = kGuidPattern.size() + 1;
    if (!text || capacity < kNeeded) return 0;
    CopyToBuffer(GuidText(guid), text, kNeeded);
    return kNeeded;
}

HRESULT CLSIDFromString(const WCHAR* text, CLSID* id) {
    if (!id) return E_INVALIDARG;
    *id = GUID_NULL;
    // No text is a success that yields GUID_NULL.
    if (!text) return S_OK;
    // Anything that does not open with a brace is looked up as a ProgID.
    if (*text != u'{') return CLSIDFromProgID(text, id);
    const std::optional<GUID> parsed = ParseGuidText(text);
    if (parsed) *id = *parsed;
    return parsed ? S_OK : CO_E_CLASSSTRING;
}

HRESULT CLSIDFromProgID(const WCHAR* prog_id, CLSID* id) {
    if (!prog_id || !id) return E_INVALIDARG;
    std::u16string name = UpperCase(prog_id);
    // Served classes are compared without version and case, so "lib.thing.1" finds "Lib.Thing".
    // The registry is asked for the text just as the caller gave it.
    if (name.ends_with(kVersionSuffix)) name.resize(name.size() - kVersionSuffix.size());
    const auto* served = FindServedClass([&](const ServedClass& c) { return UpperCase(c.ProgId()) == name; });
    // A missing registry key gives an empty text, which fails to parse and so ends as
    // CO_E_CLASSSTRING.
    const std::optional<GUID> found =
        served ? *served->description.id : ParseGuidText(RegisteredText(std::u16string(prog_id) + u"\\CLSID"));
    *id = found.value_or(GUID_NULL);
    return found ? S_OK : CO_E_CLASSSTRING;
}

HRESULT ProgIDFromCLSID(REFCLSID id, WCHAR** prog_id) {
    if (!prog_id) return E_INVALIDARG;
    *prog_id = nullptr;
    // The registry comes first here, so that registration learns of a class's earlier name.
    std::u16string name = RegisteredText(ClassKey(id) + u"\\ProgID");
    if (name.empty()) {
        const auto* served = FindServedClass([&](const ServedClass& c) { return *c.description.id == id; });
        if (!served) return REGDB_E_CLASSNOTREG;
        name = served->ProgId().append(kVersionSuffix);
    }
    // The caller owns this memory and gives it back with CoTaskMemFree.
    const auto capacity = static_cast<DWORD>(name.size() + 1);
    *prog_id = static_cast<WCHAR*>(CoTaskMemAlloc(capacity * sizeof(WCHAR)));
    if (!*prog_id) return E_OUTOFMEMORY;
    CopyToBuffer(name, *prog_id, capacity);
    return S_OK;
}
