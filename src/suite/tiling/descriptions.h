/// The small descriptions of a tile cache.
#pragma once

#include "framework/kx_clone.h"
#include "oxar/suite/geometry.h"
#include "oxar/suite/tiling.h"
#include "suite/symbols/stream_fields.h"

namespace oxar::suite {

/// A description whose stream form is a version and the values that `Class::Fields` hands to a reader or writer.
template <class Class, class Interface>
class Description : public Implements<KXClone, Interface> {
public:
    using Description::Implements::Implements;

    // The fields are read in the order in which the derived class passes them to its visitor. That
    // order is the stream layout, so reordering or inserting a field in Fields breaks streams
    // already saved.
    HRESULT Load(IStream* stream) override {
        StreamReader in(stream);
        in.ReadVersion(kVersion);
        static_cast<Class*>(this)->Fields([&](auto&... values) { in.Read(values...); });
        return in.Result();
    }

    // Goes through the same Fields as Load, so the two cannot drift apart in order or number of
    // values.
    HRESULT Save(IStream* stream, BOOL clear_dirty) override {
        StreamWriter out(stream, clear_dirty);
        out.WriteVersion({kVersion});
        static_cast<Class*>(this)->Fields([&](const auto&... values) { out.Write(values...); });
        return out.Result();
    }

    HRESULT GetSizeMax(uint64_t* size) override { return MeasureSavedSize(this, size); }

private:
    // One version serves each description that keeps this Load and Save. A class whose layout
    // grows needs its own pair, as TileCacheInfo has.
    static constexpr int16_t kVersion = 1;
};

// A growable list of level numbers in the order added. Add checks neither sign nor repetition, so
// duplicates stay.
class LevelList final : public Description<LevelList, ILevelList> {
public:
    OXAR_CLASS(LevelList, CLSID_LevelList);
    using Description::Description;

    HRESULT GetCount(int32_t* count) override { return CopyOut(static_cast<int32_t>(levels_.size()), count); }
    HRESULT GetItem(int32_t index, int32_t* level) override {
        // std::ssize gives a signed size, so the comparison with a signed index is sound; an empty
        // list refuses every index.
        return index >= 0 && index < std::ssize(levels_) ? CopyOut(levels_[index], level) : E_INVALIDARG;
    }
    HRESULT Add(int32_t level) override {
        levels_.push_back(level);
        return S_OK;
    }

    void Fields(auto visit) { visit(levels_); }

private:
    std::vector<int32_t> levels_;
};

// How the images of tiles are encoded. The setters check the quality alone; the format text is
// stored as given.
class TileImageInfo final : public Description<TileImageInfo, ITileImageInfo> {
public:
    OXAR_CLASS(TileImageInfo, CLSID_TileImageInfo);
    using Description::Description;

    HRESULT GetFormat(BSTR* format) override { return CopyOut(format_, format); }
    HRESULT SetFormat(BSTR format) override { return Store(format_, format); }
    HRESULT GetCompressionQuality(int32_t* percent) override { return CopyOut(quality_, percent); }
    HRESULT SetCompressionQuality(int32_t percent) override {
        // Both ends count: 0 and 100 are accepted, -1 and 101 are not.
        return percent >= 0 && percent <= 100 ? Store(quality_, percent) : E_INVALIDARG;
    }
    HRESULT GetAntialiasing(VARIANT_BOOL* on) override { return CopyOut(antialiasing_, on); }
    // Any nonzero value turns it on, so a caller passing 1 instead of VARIANT_TRUE, which is -1,
    // gets the same result.
    HRESULT SetAntialiasing(VARIANT_BOOL on) override { return Store(antialiasing_, on != VARIANT_FALSE); }

    void Fields(auto visit) { visit(format_, quality_, antialiasing_); }

private:
    std::u16string format_ = u"PNG32";
    int32_t quality_ = 75;
    bool antialiasing_ = false;
};

// How tiles are laid out in storage: one of two formats and a packet size in tiles.
class CacheStorageInfo final : public Description<CacheStorageInfo, ICacheStorageInfo> {
public:
    OXAR_CLASS(CacheStorageInfo, CLSID_CacheStorageInfo);
    using Description::Description;

    HRESULT GetStorageFormat(oxarMapCacheStorageFormat* format) override { return CopyOut(format_, format); }
    HRESULT SetStorageFormat(oxarMapCacheStorageFormat format) override {
        // Names the accepted values one by one, so a format added to the enumeration is refused
        // until it is listed here.
        return format == oxarMapCacheCompact || format == oxarMapCacheExploded ? Store(format_, format) : E_INVALIDARG;
    }
    HRESULT GetPacketSize(int32_t* tiles) override { return CopyOut(packet_size_, tiles); }
    // Zero is allowed and is also the initial value.
    HRESULT SetPacketSize(int32_t tiles) override { return tiles >= 0 ? Store(packet_size_, tiles) : E_INVALIDARG; }

    void Fields(auto visit) { visit(format_, packet_size_); }

private:
    oxarMapCacheStorageFormat format_ = oxarMapCacheExploded;
    int32_t packet_size_ = 0;
};

// Holds the extent of a cache as a private envelope.
class CacheDatasetInfo final : public Description<CacheDatasetInfo, ICacheDatasetInfo> {
public:
    OXAR_CLASS(CacheDatasetInfo, CLSID_CacheDatasetInfo);
    using Description::Description;

    // The extent is cloned on the way out and on the way in, so neither a caller's later edits to
    // its envelope nor edits to the returned one reach this object.
    HRESULT GetExtent(IEnvelope** extent) override { return CloneOf(extent_).CopyTo(extent); }
    HRESULT SetExtent(IEnvelope* extent) override { return Store(extent_, CloneOf(extent)); }

    void Fields(auto visit) { visit(extent_); }

private:
    ComPtr<IEnvelope> extent_;
};

}  // namespace oxar::suite
