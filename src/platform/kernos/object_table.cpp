/*
 * Writes objects to a stream as records, a 20-byte header and then the data, and reads them back
 * so that an object met twice stays one object. Save writes a full record or a distance back to an
 * earlier one; Load chooses by the header's class id and keeps what it made by the position of its
 * data. Both enter an object before its own Save or Load runs, so that calls coming back in from
 * there find it. Those calls reach the same table through Scope.
 */
#include "platform/kernos/object_table.h"

#include "oxar/com/errors.h"
#include "oxar/com/runtime.h"
#include "oxar/com/scope.h"
#include "platform/kernos/streams.h"
#include "platform/kernos/values.h"

namespace oxar {
namespace {

/// Stands in the place of a class in a record whose data is a distance. A null object has GUID_NULL and no data.
constexpr CLSID kReference = ParseGuid("5B0E3F0C-7A41-4D56-9C1E-2F6D84A9B7E3");
using BackDistance = uint32_t;

struct RecordHeader {
    CLSID id;
    uint32_t length;
};
static_assert(sizeof(RecordHeader) == 20);

thread_local ObjectTable::Scope* innermost_scope = nullptr;

HRESULT Tell(IStream* stream, uint64_t& position) {
    return stream->Seek(0, STREAM_SEEK_CUR, &position);
}

HRESULT MoveTo(IStream* stream, uint64_t position) {
    return stream->Seek(static_cast<int64_t>(position), STREAM_SEEK_SET, nullptr);
}

HRESULT WriteHeader(IStream* stream, const RecordHeader& header) {
    return KxStreamWrite(stream, &header, sizeof header);
}

HRESULT Corrupt() {
    return ReportError(STG_E_READFAULT, u"the saved data is cut short or corrupt");
}

HRESULT TooDeep() {
    return ReportError(E_FAIL, u"the saved objects are nested too deeply");
}

/// The object itself, or what it names to be stored in its place in the stream's document.
HRESULT ChooseForDocument(IUnknown* object, IStream* stream, ComPtr<IUnknown>& chosen) {
    chosen = object;
    const auto support = As<IDocumentVersionSupport>(object);
    if (!support) return S_OK;
    const int32_t version = KxStreamGetDocumentVersion(stream);
    VARIANT_BOOL supported = VARIANT_TRUE;
    OXAR_RETURN_IF_FAILED(support->IsSupportedAtVersion(version, &supported));
    if (supported) return S_OK;
    OXAR_RETURN_IF_FAILED(support->GetSubstituteForVersion(version, chosen.Put()));
    return chosen ? S_OK
                  : ReportError(E_FAIL, String::Format(u"a document of version %d cannot hold an object", version));
}

}  // namespace

/// Marks an object as open while its own `Save` or `Load` runs.
class ObjectTable::Nesting {
public:
    // The order of the members matters: open_ takes the depth that depth_ has just raised, so an
    // outermost record's object is open at depth 2. referable_depth_ is set to its own value only
    // to be restored, which ends any permission given inside this object.
    Nesting(ObjectTable& table, Entry& entry)
        : depth_(table.depth_, table.depth_ + 1),
          referable_depth_(table.referable_depth_, table.referable_depth_),
          open_(entry.open_at_depth, table.depth_) {}

private:
    ScopedValue<int> depth_;
    ScopedValue<int> referable_depth_;
    ScopedValue<int> open_;
};

// For an object without a record, the current stream position becomes its identity, so the call
// has to come at the same place in the data when saving and when loading. An object that has a
// record is already known and only gets the permission.
HRESULT ObjectTable::AllowReferencesTo(IPersistStream* self) {
    const auto identity = As<IUnknown>(self);
    if (!identity) return E_POINTER;
    referable_depth_ = depth_;
    if (positions_.contains(identity)) return S_OK;
    uint64_t start = 0;
    OXAR_RETURN_IF_FAILED(Tell(stream_, start));
    entries_.try_emplace(start, Entry{identity, S_OK, depth_});
    positions_[identity] = start;
    return S_OK;
}

// With permission given at depth 2, an object open at 2 may be referred to, but one open at 3 may
// not. A closed object has depth 0 and passes; its remembered result is then the answer.
HRESULT ObjectTable::CheckReferable(const Entry& entry) const {
    if (entry.open_at_depth > referable_depth_) return ReportError(E_FAIL, u"a saved object contains itself");
    return entry.result;
}

// COM gives an object one IUnknown pointer whichever interface is held, so that pointer can serve
// as the key.
HRESULT ObjectTable::Save(IUnknown* object, BOOL clear_dirty) {
    const auto identity = As<IUnknown>(object);
    if (!identity) return WriteHeader(stream_, {GUID_NULL, 0});
    const auto known = positions_.find(identity);
    return known == positions_.end() ? SaveRecord(identity, clear_dirty) : SaveReference(known->second);
}

HRESULT ObjectTable::SaveRecord(IUnknown* identity, BOOL clear_dirty) {
    // depth_ is 1 for the outermost object, so 100 may nest; the next one finds 101 and fails.
    if (depth_ > kMaxDepth) return TooDeep();
    ComPtr<IUnknown> chosen;
    OXAR_RETURN_IF_FAILED(ChooseForDocument(identity, stream_, chosen));
    const auto persistent = chosen.As<IPersistStream>();
    if (!persistent) return ReportError(E_NOINTERFACE, u"an object cannot be saved");

    RecordHeader header{};
    uint64_t start = 0;
    OXAR_RETURN_IF_FAILED(persistent->GetClassID(&header.id));
    OXAR_RETURN_IF_FAILED(WriteHeader(stream_, header));
    OXAR_RETURN_IF_FAILED(Tell(stream_, start));

    // Entered before Save runs, so that a cycle back to this object ends in SaveReference and not
    // in endless recursion. The key is the original object even when a substitute is stored, so
    // later saves of it refer to the substitute's data. Nested saves add entries, but
    // unordered_map keeps references to its elements valid.
    Entry& entry = entries_[start] = Entry{identity};
    positions_[identity] = start;
    const Nesting nesting(*this, entry);
    // The result is kept so that a later save of the same object fails too and does not refer to
    // incomplete data.
    entry.result = persistent->Save(stream_, clear_dirty);
    OXAR_RETURN_IF_FAILED(entry.result);

    uint64_t end = 0;
    OXAR_RETURN_IF_FAILED(Tell(stream_, end));
    if (end - start > UINT32_MAX) return STG_E_MEDIUMFULL;
    header.length = static_cast<uint32_t>(end - start);
    // The header went out with length 0. With data from 120 to 170, the length 50 is now written
    // at 100, and the stream returns to 170 for what follows.
    OXAR_RETURN_IF_FAILED(MoveTo(stream_, start - sizeof header));
    OXAR_RETURN_IF_FAILED(WriteHeader(stream_, header));
    return MoveTo(stream_, end);
}

HRESULT ObjectTable::SaveReference(uint64_t target) {
    OXAR_RETURN_IF_FAILED(CheckReferable(entries_[target]));
    uint64_t here = 0;
    OXAR_RETURN_IF_FAILED(WriteHeader(stream_, {kReference, sizeof(BackDistance)}));
    OXAR_RETURN_IF_FAILED(Tell(stream_, here));
    if (here - target > UINT32_MAX) return STG_E_MEDIUMFULL;
    // Counted from the start of the reference's own data: if that is 120 and the object's data
    // starts at 20, 100 is stored.
    const auto distance = static_cast<BackDistance>(here - target);
    return KxStreamWrite(stream_, &distance, sizeof distance);
}

ObjectTable::Loaded ObjectTable::Load(IUnknown* outer, IPersistStream* existing) {
    Record record;
    if (const HRESULT found = ReadRecord(record); FAILED(found)) {
        // Nothing that follows can be trusted, so nothing more shall be read.
        stream_->Seek(0, STREAM_SEEK_END, nullptr);
        return {found, nullptr, false};
    }

    Loaded loaded;
    if (existing) {
        CLSID own{};
        loaded = SUCCEEDED(existing->GetClassID(&own)) && own == record.id ? LoadRecord(record, outer, existing)
                                                                           : Loaded{E_FAIL};
    } else if (record.id == kReference) {
        loaded = LoadReference(record);
    } else if (record.id != GUID_NULL) {
        loaded = LoadRecord(record, outer, nullptr);
    } else if (record.end != record.start) {
        loaded.result = Corrupt();
    }
    // Runs after a failed load as well. It skips data that the object left unread, and comes back
    // when a reference led to an earlier place.
    const HRESULT moved = MoveTo(stream_, record.end);
    return FAILED(moved) ? Loaded{moved, nullptr, false} : loaded;
}

HRESULT ObjectTable::ReadRecord(Record& record) {
    RecordHeader header{};
    OXAR_RETURN_IF_FAILED(KxStreamRead(stream_, &header, sizeof header));
    OXAR_RETURN_IF_FAILED(Tell(stream_, record.start));
    if (limit_ == 0) {
        OXAR_RETURN_IF_FAILED(stream_->Seek(0, STREAM_SEEK_END, &limit_));
        OXAR_RETURN_IF_FAILED(MoveTo(stream_, record.start));
    }
    record.id = header.id;
    record.end = record.start + header.length;
    // A nested record must end inside the one around it: with a limit of 170, data at 150 with
    // length 30 would end at 180 and is refused.
    return record.end <= limit_ ? S_OK : Corrupt();
}

ObjectTable::Loaded ObjectTable::LoadRecord(const Record& record, IUnknown* outer, IPersistStream* existing) {
    // A failure is remembered too, so that no record is ever read twice.
    const auto [place, is_new] = entries_.try_emplace(record.start);
    Entry& entry = place->second;
    // The entry already exists while LoadData runs, so a record that leads back to itself is found
    // open and is not loaded again.
    if (is_new) entry.result = LoadData(record, outer, existing, entry);
    return Resolve(entry);
}

HRESULT ObjectTable::LoadData(const Record& record, IUnknown* outer, IPersistStream* existing, Entry& entry) {
    if (depth_ > kMaxDepth) return TooDeep();
    if (existing) {
        entry.object = As<IUnknown>(existing);
    } else if (const HRESULT created =
                   CoCreateInstance(record.id, outer, CLSCTX_ALL, IUnknown::kIid, entry.object.PutVoid());
               FAILED(created)) {
        return ReportError(created, u"a saved object's class is not available: " + Guid(record.id).ToString());
    }
    const auto persistent = entry.object.As<IPersistStream>();
    if (!persistent) return Corrupt();
    positions_[entry.object] = record.start;

    const Nesting nesting(*this, entry);
    const ScopedValue limit(limit_, record.end);
    OXAR_RETURN_IF_FAILED(Guarded([&] { return persistent->Load(stream_); }));
    uint64_t reached = 0;
    OXAR_RETURN_IF_FAILED(Tell(stream_, reached));
    // An object may read less than its record holds, since Load moves on to the end, but not more.
    return reached <= record.end ? S_OK : Corrupt();
}

ObjectTable::Loaded ObjectTable::LoadReference(const Record& reference) {
    BackDistance distance = 0;
    // The reference's own header fills the 20 bytes before its data, so a smaller distance would
    // point into it. One greater than the start would point before the stream.
    if (reference.end - reference.start != sizeof distance ||
        FAILED(KxStreamRead(stream_, &distance, sizeof distance)) || distance < sizeof(RecordHeader) ||
        distance > reference.start) {
        return {Corrupt()};
    }
    const uint64_t target = reference.start - distance;
    // This lookup has to come first, because an object entered by AllowReferencesTo may have no
    // header to go back to.
    if (const auto known = entries_.find(target); known != entries_.end()) return Resolve(known->second);

    // The object lies in a part that was stepped over.
    const ScopedValue limit(limit_, uint64_t{0});
    Record record;
    if (target < sizeof(RecordHeader) || FAILED(MoveTo(stream_, target - sizeof(RecordHeader))) ||
        FAILED(ReadRecord(record)))
        return {Corrupt()};
    return LoadRecord(record, nullptr, nullptr);
}

ObjectTable::Loaded ObjectTable::Resolve(const Entry& entry) const {
    const HRESULT result = CheckReferable(entry);
    if (SUCCEEDED(result)) return {S_OK, entry.object};
    Loaded failed{result};
    if (FAILED(entry.result) && entry.open_at_depth == 0) failed.unfinished = entry.object;
    return failed;
}

// A nested call with the same stream pointer and direction borrows the table, so identity is kept
// until the owning scope ends. Otherwise this scope makes a table and becomes the head of the
// thread's chain.
ObjectTable::Scope::Scope(IStream* stream, Direction direction) : direction_(direction) {
    for (const Scope* scope = innermost_scope; scope && !table_; scope = scope->enclosing_) {
        if (scope->table_->stream_ == stream && scope->direction_ == direction) table_ = scope->table_;
    }
    if (table_) return;
    table_ = &own_table_.emplace(stream);
    enclosing_ = std::exchange(innermost_scope, this);
}

// Restoring the head is right only when scopes end in the reverse order of their start, as local
// variables do.
ObjectTable::Scope::~Scope() {
    if (own_table_) innermost_scope = enclosing_;
}

}  // namespace oxar
