/// The part of the stream that all surrounds share, and copying and comparing them without their map.

#include "oxar/com/errors.h"
#include "surrounds/map_surround.h"

namespace oxar::carto {
namespace {

// Each constant is the first version that carries its field. A version 1 stream ends after the
// name and the map, a version 2 stream after the flag.
constexpr int16_t kVersionWithBoundsFlag = 2;
constexpr int16_t kVersionWithRequest = 3;

/// Null for a surround of another server.
MapSurround* ImplementationOf(IUnknown* surround) {
    MapSurround* implementation = nullptr;
    if (const auto own = As<IOwnSurround>(surround)) own->GetImplementation(&implementation);
    return implementation;
}

}  // namespace

void MapSurround::ReadSurroundPart(StreamReader& in) {
    const int16_t version = ReadAnyVersion(in);
    const auto map = in.Read(name_).Get<ComPtr<IMap>>();
    // Stops before SetMap, so a broken stream does not replace the current map.
    if (!in.Ok()) return;

    SetMap(map);
    Invalidate();
    if (version >= kVersionWithBoundsFlag) in.Read(bounds_flag_);
    // A request belongs to the page that made it, and is not restored.
    if (version >= kVersionWithRequest) in.Get<WKSEnvelope>();
}

// Must write the fields in the order in which ReadSurroundPart takes them. The version picked from
// the list is 2 or 3, so the name, map and flag are written for every document version, and the
// request only with 3.
void MapSurround::WriteSurroundPart(StreamWriter& out) {
    const int16_t version = WriteSurroundVersion(out, {2, 2, 2, 2, 3});
    out.Write(name_, BoundMap(), bounds_flag_);
    if (version >= kVersionWithRequest) out.Write(requested_bounds_);
}

HRESULT MapSurround::Clone(IClone** copy) {
    OXAR_CLEAR_OUT(copy);
    {
        // The map is detached while the stream is written, so the copy does not drag a duplicate
        // of the whole map along. The inner scope puts it back, also on an early return, before
        // BoundMap is needed below.
        const ScopedValue unbound(map_, WeakPtr<IMap>());
        OXAR_RETURN_IF_FAILED(DuplicateViaStream(copy));
    }
    if (MapSurround* twin = ImplementationOf(*copy)) {
        twin->TakeWorkingStateOf(*this);
        twin->SetMapWhileCopying(BoundMap());
        twin->OnCopied();
    }
    return S_OK;
}

HRESULT MapSurround::Assign(IClone* source) {
    if (!source) return E_POINTER;
    const auto surround = As<IMapSurround>(source);
    const auto persistent = As<IPersist>(source);
    if (!surround || !persistent) return E_INVALIDARG;
    // Assigning to itself must stop here, as the steps below would detach the map from source and
    // target at once.
    if (SameObject(source, AsUnknown())) return S_OK;

    CLSID own_class{};
    GetClassID(&own_class);
    // A stream of another class cannot be loaded into this one, so CopyFrom takes over what the
    // interfaces offer.
    if (Get(persistent, &IPersist::GetClassID) != own_class) {
        CopyFrom(surround);
        return S_OK;
    }

    const auto map = Get(surround, &IMapSurround::GetMap);
    RebindWhileCopying(surround, nullptr);
    SetMapWhileCopying(nullptr);
    const HRESULT result = CopyFromViaStream(source);
    if (const MapSurround* original = ImplementationOf(source); original && SUCCEEDED(result)) {
        TakeWorkingStateOf(*original);
    }
    // Runs after a failed copy too, since the source was detached only for the stream and must get
    // its map back.
    RebindWhileCopying(surround, map);
    SetMapWhileCopying(map);
    OnCopied();
    return result;
}

HRESULT MapSurround::IsEqual(IClone* other, VARIANT_BOOL* equal) {
    OXAR_CLEAR_OUT(equal);
    const auto surround = As<IMapSurround>(other);
    if (!surround) return E_INVALIDARG;
    if (SameObject(other, AsUnknown())) return CopyOut(true, equal);

    const auto map = Get(surround, &IMapSurround::GetMap);
    // Surrounds of different maps are unequal; equal keeps its cleared value. Past this point the
    // maps are the same object and can be left out of the streams.
    if (!SameObject(map, BoundMap())) return S_OK;

    RebindWhileCopying(surround, nullptr);
    const ScopeExit rebind([&] { RebindWhileCopying(surround, map); });
    const ScopedValue unbound(map_, WeakPtr<IMap>());
    return CompareViaStreams(other, equal);
}

void MapSurround::RebindWhileCopying(IMapSurround* surround, IMap* map) {
    // A surround of this server is rebound through its implementation; any other has only the
    // public SetMap.
    if (MapSurround* own = ImplementationOf(surround)) {
        own->SetMapWhileCopying(map);
    } else {
        surround->SetMap(map);
    }
}

void MapSurround::CopyFrom(IMapSurround* source) {
    SetMap(Get(source, &IMapSurround::GetMap));
    SetName(Get(source, &IMapSurround::GetName));
}

int16_t ReadAnyVersion(StreamReader& in) {
    int16_t version = 0;
    // After an earlier failure nothing is read and the version is 0, which lies below both
    // constants, so no optional field is attempted.
    if (in.Ok() && FAILED(KxStreamRead(in.Stream(), &version, sizeof version))) in.Check(E_FAIL);
    return version;
}

int16_t ReadVersionUpTo(StreamReader& in, int16_t newest) {
    const int16_t version = ReadAnyVersion(in);
    // With newest 1, a stored 2 is refused. The version is returned even then, so callers learn of
    // the refusal from the reader's state.
    if (version > newest)
        in.Check(ReportError(E_FAIL, String::Format(u"a surround has the unknown version %d", version)));
    return version;
}

int16_t WriteSurroundVersion(StreamWriter& out, std::initializer_list<int16_t> versions) {
    // The version is returned even if writing it fails, because the caller uses it to choose the
    // fields that follow.
    const int16_t version = KxStreamGetSaveVersion(out.DocumentVersion(), versions);
    if (out.Ok() && FAILED(KxStreamWrite(out.Stream(), &version, sizeof version))) out.Check(E_FAIL);
    return version;
}

uint32_t SizeMaxOf(IUnknown* object) {
    return static_cast<uint32_t>(Get(As<IPersistStream>(object), &IPersistStream::GetSizeMax));
}

}  // namespace oxar::carto
