/*
 * Streams the alias and number format of a field, and implements the list that finds such infos by
 * field name. Names are compared without regard to case, and Add refuses a second entry of the
 * same name, so a search has at most one answer. Positions run from 0 and follow the order of
 * adding.
 */
#include "suite/presentation/field_info.h"

#include "platform/kernos/streams.h"

namespace oxar::suite {
namespace {

constexpr int16_t kVersion = 1;

}  // namespace

HRESULT FieldInfo::Load(IStream* stream) {
    StreamReader in(stream);
    in.ReadVersion(kVersion);
    // Must keep the order in which Save writes: version, alias, format.
    return in.Read(alias_, format_).Result();
}

HRESULT FieldInfo::Save(IStream* stream, BOOL clear_dirty) {
    return StreamWriter(stream, clear_dirty).Write(kVersion, alias_, format_).Result();
}

HRESULT FieldInfoSet::GetInfo(int32_t index, IFieldInfo** info) {
    OXAR_CLEAR_OUT(info);
    return index >= 0 && index < std::ssize(entries_) ? entries_[index].info.CopyTo(info) : E_INVALIDARG;
}

HRESULT FieldInfoSet::GetName(int32_t index, BSTR* name) {
    OXAR_CLEAR_OUT(name);
    return index >= 0 && index < std::ssize(entries_) ? CopyOut(entries_[index].name, name) : E_INVALIDARG;
}

HRESULT FieldInfoSet::Add(BSTR name, IFieldInfo* info) {
    if (!info) return E_POINTER;
    // After "Area" has been added, "AREA" is refused and the first entry stays as it was.
    if (EntryNamed(name) != entries_.end()) return E_INVALIDARG;
    return Guarded([&] {
        entries_.push_back({View(name), info});
        return S_OK;
    });
}

HRESULT FieldInfoSet::Find(BSTR name, IFieldInfo** info) {
    OXAR_CLEAR_OUT(info);
    const auto entry = EntryNamed(name);
    // S_FALSE counts as success for SUCCEEDED, so callers must compare the result with S_OK to
    // tell whether the name was found.
    return entry == entries_.end() ? S_FALSE : entry->info.CopyTo(info);
}

HRESULT FieldInfoSet::Remove(BSTR name) {
    const auto entry = EntryNamed(name);
    if (entry == entries_.end()) return S_FALSE;
    // Later entries move down by one, so a client that removes while it counts through the
    // positions must allow for that.
    entries_.erase(entry);
    return S_OK;
}

// Returns the end iterator if there is no such name. Adding or erasing entries makes the result
// invalid.
FieldInfoList::iterator FieldInfoSet::EntryNamed(BSTR name) {
    return std::find_if(entries_.begin(), entries_.end(),
                        [wanted = View(name)](const sMiniFieldInfo& entry) { return EqualNoCase(entry.name, wanted); });
}

}  // namespace oxar::suite
